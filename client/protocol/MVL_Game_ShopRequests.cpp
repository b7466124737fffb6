/*
 * Turns the player's shop actions into outgoing requests: ending a trade, appraising, identifying,
 * selling and buying from the open merchant list, and buying clan upgrades. Each sender reads
 * m_merchantList or m_clanUpgradeList and returns 0 without sending when that list is absent. The
 * merchant senders send a different request, or none, when the merchant is kSpecialVendor. When
 * Select reports a row as chosen, the matching buy is sent at once. After each scroll or select,
 * the window is redrawn through m_world when it exists.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/RequestPayloads.h"

namespace {

// The buy request of each list kind, with the word its log line names the entry by.
struct BuyRequest {
    uint16_t id;
    const char* log;
};
// Indexed by m_merchantList->kind, so the row order must follow the kind values. BuySelected sends
// nothing for a kind at or past these five rows.
constexpr BuyRequest kBuyRequests[] = {
    {0x7021, "CLIENT:: Sent buy, ITEM=%u MERCHANT_ID=%u\n"},
    {0x7027, "CLIENT:: Sent buy, SKILL=%u MERCHANT_ID=%u\n"},
    {0x7025, "CLIENT:: Sent buy, POWER=%u MERCHANT_ID=%u\n"},
    {0x7026, "CLIENT:: Sent buy, STANCE=%u MERCHANT_ID=%u\n"},
    {0x704F, "CLIENT:: Sent buy, HEROITEM=%u MERCHANT_ID=%u\n"},
};

} // namespace

int32_t CMVL_Game::SendEndTrade()
{
    // The record is copied and cleared before anything is sent, so the trade ends locally whether
    // or not one was active and whatever the send returns.
    const std::optional<MVL_TradeRecord> trade = m_items.trade;
    m_items.trade.reset();
    if (!trade)
        return 0;
    // Own id goes first in the payload, then the partner's id.
    return SendRequest(0x700C, request::Words({OwnId(), trade->partner}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAppraise()
{
    if (!m_merchantList)
        return 0;
    TraceSent("CLIENT:: Sent appraise, MERCHANT_ID=%u\n", m_merchantList->merchantId);
    // The trace is written before this check, so an appraise at the special vendor is logged but
    // never sent.
    if (m_merchantList->merchantId == kSpecialVendor)
        return 0;
    return SendRequest(0x7023, request::Words({m_merchantList->merchantId}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendIdentify()
{
    if (!m_merchantList)
        return 0;
    TraceSent("CLIENT:: Sent identify, MERCHANT_ID=%u\n", m_merchantList->merchantId);
    if (m_merchantList->merchantId == kSpecialVendor)
        return 0;
    return SendRequest(0x7024, request::Words({m_merchantList->merchantId}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendSell()
{
    if (!m_merchantList)
        return 0;
    TraceSent("CLIENT:: Sent sell, MERCHANT_ID=%u\n", m_merchantList->merchantId);
    // The special vendor takes its own request, carrying m_ownSellValue where the others carry the
    // merchant id.
    if (m_merchantList->merchantId == kSpecialVendor)
        return SendRequest(0x6023, request::Words({m_ownSellValue}), DELIVERY_GUARANTEED_LOW);
    return SendRequest(0x7022, request::Words({m_merchantList->merchantId}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::BuySelected()
{
    if (!m_merchantList)
        return 0;
    const uint32_t entry = m_merchantList->SelectedEntry();
    const uint32_t merchant = m_merchantList->merchantId;
    // An entry of 0 means no row is selected, so no request goes out.
    if (entry == 0)
        return 0;
    // The special vendor path bypasses the kind table and its trace, and sends only the entry.
    if (merchant == kSpecialVendor)
        return SendRequest(0x6022, request::Words({entry}), DELIVERY_GUARANTEED_LOW);
    if (m_merchantList->kind >= std::size(kBuyRequests))
        return 0;
    const BuyRequest& buy = kBuyRequests[m_merchantList->kind];
    TraceSent(buy.log, entry, merchant);
    // The payload is merchant, entry, then a zero word. For example, kind 1 looks up request
    // 0x7027 and the SKILL log line.
    return SendRequest(buy.id, request::Words({merchant, entry, 0}), DELIVERY_GUARANTEED_LOW);
}

void CMVL_Game::ScrollMerchantList(int32_t up, int32_t rows)
{
    if (!m_merchantList)
        return;
    m_merchantList->Scroll(up, rows);
    if (m_world)
        m_world->RefreshMerchantWindow();
}

void CMVL_Game::SelectMerchantRow(int32_t row, int32_t flags)
{
    if (!m_merchantList)
        return;
    // A true result from Select buys at once; the window is refreshed in either case.
    if (m_merchantList->Select(row, flags))
        BuySelected();
    if (m_world)
        m_world->RefreshMerchantWindow();
}

void CMVL_Game::ScrollClanUpgradeList(int32_t up, int32_t rows)
{
    if (!m_clanUpgradeList)
        return;
    m_clanUpgradeList->Scroll(up, rows);
    if (m_world)
        m_world->RefreshClanUpgradeWindow();
}

void CMVL_Game::SelectClanUpgradeRow(int32_t row, int32_t flags)
{
    if (!m_clanUpgradeList)
        return;
    if (m_clanUpgradeList->Select(row, flags))
        BuyClanUpgrade();
    if (m_world)
        m_world->RefreshClanUpgradeWindow();
}

int32_t CMVL_Game::BuyClanUpgrade()
{
    if (!m_clanUpgradeList)
        return 0;
    const uint32_t entry = m_clanUpgradeList->SelectedEntry();
    if (entry == 0)
        return 0;
    // The list's kind and third field are sent with the entry. The upgrade window is shown again
    // whatever RequestUpgradeClan returned.
    const int32_t sent = RequestUpgradeClan(m_clanUpgradeList->kind, m_clanUpgradeList->third, entry);
    if (m_ui)
        m_ui->ShowClanUpgradeWindow(0, 0, 1);
    return sent;
}
