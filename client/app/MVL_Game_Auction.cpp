/*
 * Handles the auction window's controls: moving the selection and the first shown row within the
 * fixed row table in m_data.m_auction, opening the amount dialog for a bid, and asking for a sell
 * price. Selecting and paging change only client state, then ask the world port to redraw the
 * auction window if it is open. Selling takes two calls: OnAuctionSell writes the info lines and
 * opens the quantity dialog with focus on the price box, and OnAuctionPriceEntered reads that box,
 * sends the sell request and closes the dialog.
 */
#include "client/app/AuctionPrice.h"
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"

namespace {

constexpr uint32_t kAmountDialog = 99;
constexpr uint32_t kAmountDialogAnchor = 154;
constexpr uint32_t kAmountDialogBlocked = 103;
constexpr uint32_t kPriceEntryBox = 772;
constexpr uint32_t kPriceTextSize = 256;
constexpr uint32_t kTextSellFirst = 621;
constexpr uint32_t kTextSellSecond = 622;
constexpr uint32_t kTextNothingToSell = 2638;
constexpr uint32_t kTextOneAtATime = 2008;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMagenta = 0xFFFF00FFu;
constexpr uint32_t kInfoText = 512;

}  // namespace

void CMVL_Game::OnAuctionSelect(int32_t n) {
    MVL_AuctionList& list = m_data.m_auction;
    // n counts from 1 at the first shown row, so firstShown 3 and n 2 give row 4; the 64-bit sum
    // keeps a negative n from wrapping before the range test.
    const int64_t i = int64_t(list.firstShown) + n - 1;
    if (i < 0 || i >= int64_t(kAuctionRows) || list.rows[i].itemId == 0) return;
    // Picking the selected row again clears the selection to -1.
    list.selectedRow = list.selectedRow == i ? -1 : static_cast<int32_t>(i);
    if (m_ui->IsAuctionWindowOpen()) CallPort(m_world, &CMVL_WorldPort::RefreshAuctionWindow);
}

void CMVL_Game::OnAuctionPage(int32_t back, int32_t n) {
    MVL_AuctionList& list = m_data.m_auction;
    if (back != 0) {
        if (list.firstShown == 0) return;
        // Paging back stops at row 0: firstShown 2 and n 5 give 0.
        list.firstShown = int64_t(list.firstShown) > n ? static_cast<uint32_t>(list.firstShown - n) : 0;
    } else {
        const int64_t j = int64_t(list.firstShown) + n;
        // Paging forward happens only if the new first row lies in the table and holds an item.
        if (j < 0 || j >= int64_t(kAuctionRows) || list.rows[j].itemId == 0) return;
        list.firstShown = static_cast<uint32_t>(j);
    }
    if (m_ui->IsAuctionWindowOpen()) CallPort(m_world, &CMVL_WorldPort::RefreshAuctionWindow);
}

void CMVL_Game::OnAuctionBid() {
    const MVL_AuctionList& list = m_data.m_auction;
    if (list.selectedRow < 0 || list.selectedRow >= int32_t(kAuctionRows) || list.rows[list.selectedRow].itemId == 0)
        return;
    m_shellUi->ShowAmountDialog(1);
    m_shellUi->PlaceBeside(kAmountDialog, kAmountDialogAnchor);
    m_shellUi->SetObjectEnabled(kAmountDialogBlocked, 0);
    // Marks the amount dialog as a bid before the world port prepares its replies.
    m_goldEntryReplies.m_dialogType = kAmountBid;
    CallPort(m_world, &CMVL_WorldPort::PrepareAmountReplies);
}

void CMVL_Game::OnAuctionSell() {
    // Only a single item on the cursor can be sold; a stack gets the one-at-a-time text, an empty
    // cursor the nothing-to-sell text.
    if (m_mouseSlot.item == 0 || m_mouseSlot.count != 1) {
        CallPort(m_world, &CMVL_WorldPort::ShowSystemString,
                 m_mouseSlot.count > 1 ? kTextOneAtATime : kTextNothingToSell, kMagenta);
        return;
    }
    const char16_t spacer[] = u"  ";
    char16_t text[kInfoText];
    int32_t length = m_textTable.Format(kTextSellFirst, text, kInfoText, 0);
    // The first line clears the info window; a text that formats to nothing is skipped, but the
    // spacer lines are always added.
    if (length > 0) m_shellUi->AddInfoLine(text, length, kGreen, 0, 1, 1);
    m_shellUi->AddInfoLine(spacer, 2, kWhite, 0, 0, 1);
    length = m_textTable.Format(kTextSellSecond, text, kInfoText, 0);
    if (length > 0) m_shellUi->AddInfoLine(text, length, kGreen, 0, 0, 1);
    m_shellUi->AddInfoLine(spacer, 2, kWhite, 0, 0, 1);
    m_ui->ShowInfoWindow(1, 1, 1);
    m_shellUi->ShowQuantityDialog(1);
    m_shellUi->SetFocus(kPriceEntryBox);
}

void CMVL_Game::OnAuctionCollect() { RequestAuctionCollect(m_data.m_auction.set); }

void CMVL_Game::OnAuctionPriceEntered() {
    char text[kPriceTextSize] = {};
    m_shellUi->GetObjectTextA(kPriceEntryBox, 0, text, kPriceTextSize);
    RequestAuctionSell(m_data.m_auction.set, ParseAuctionPrice(text, kPriceTextSize));
    m_shellUi->ShowQuantityDialog(0);
}

void CMVL_Game::CloseDialogWindow() { m_shellUi->ShowQuantityDialog(0); }
