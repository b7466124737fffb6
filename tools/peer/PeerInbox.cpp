/*
 * Keeps a log of what the client sent. Server threads call Add for each request, datagram or
 * message, and a test thread reads copies or blocks in the Wait methods until a count is reached.
 * One mutex guards every vector and counter, and one condition variable is notified after every
 * Add. The counters grow even when keeping is off, so waits still work while the vectors stay
 * empty.
 */
#include "tools/peer/PeerInbox.h"

#include <chrono>

namespace peer {

// Returns a copy taken under the lock, so the caller can iterate over it while server threads go
// on adding.
std::vector<RequestRecord> Inbox::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

std::vector<DatagramRecord> Inbox::Datagrams() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_datagrams;
}

std::vector<MessageRecord> Inbox::Messages() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messages;
}

size_t Inbox::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requestCount;
}

size_t Inbox::DatagramCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_datagramCount;
}

size_t Inbox::MessageCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messageCount;
}

// Runs with the lock held by the unique_lock, so count reads its counter under that lock. The
// predicate is checked again on each wake, so spurious wakeups and notifications for other kinds
// do not end the wait early. Returns the predicate's last value, which is false on time-out.
template <class Count>
bool Inbox::Wait(Count count, size_t wanted, uint32_t realMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return count() >= wanted; });
}

bool Inbox::WaitRequests(size_t count, uint32_t realMs) const
{
    return Wait([this] { return m_requestCount; }, count, realMs);
}

bool Inbox::WaitDatagrams(size_t count, uint32_t realMs) const
{
    return Wait([this] { return m_datagramCount; }, count, realMs);
}

bool Inbox::WaitMessages(size_t count, uint32_t realMs) const
{
    return Wait([this] { return m_messageCount; }, count, realMs);
}

void Inbox::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.clear();
    m_datagrams.clear();
    m_messages.clear();
    // The counters reset too, so a later wait counts only traffic after the clear. For example,
    // WaitMessages(1, ...) after Clear needs one new message.
    m_requestCount = m_datagramCount = m_messageCount = 0;
}

void Inbox::SetKeep(bool keep)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_keep = keep;
}

void Inbox::Add(RequestRecord record)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_requestCount;
        if (m_keep)
            m_requests.push_back(std::move(record));
    }
    // Notified after the lock is released, so woken waiters need not block on it again. It uses
    // notify_all because waiters for different kinds share one condition variable.
    m_arrived.notify_all();
}

void Inbox::Add(DatagramRecord record)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_datagramCount;
        if (m_keep)
            m_datagrams.push_back(std::move(record));
    }
    m_arrived.notify_all();
}

void Inbox::Add(MessageRecord record)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_messageCount;
        if (m_keep)
            m_messages.push_back(std::move(record));
    }
    m_arrived.notify_all();
}

void Inbox::Add(DatagramRecord record, std::vector<MessageRecord> messages)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_datagramCount;
        // Messages are counted even with keep off. Both counters rise in one locked section, so a
        // waiter never sees the datagram without its messages.
        m_messageCount += messages.size();
        if (m_keep) {
            m_datagrams.push_back(std::move(record));
            for (MessageRecord& m : messages)
                m_messages.push_back(std::move(m));
        }
    }
    m_arrived.notify_all();
}

} // namespace peer
