/*
 * Keeps requests in arrival order and removes cancelled ones lazily. Every path that drops a
 * cancelled entry also corrects m_cancelled, because the purge rule depends on that count.
 */
#include "waitingqueue.h"

#include <algorithm>
#include <utility>

namespace Zeplibhelper400 {

void WaitingQueue::purge() {
  // The half is rounded down: with 5 entries the third cancellation triggers a purge, and a lone
  // cancelled entry goes at once (1 > 0).
  const bool tooMany = m_cancelled > PURGE_ABSOLUTE || m_cancelled > static_cast<int32_t>(m_entries.size() / 2);
  if (!tooMany) return;
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const ElementPtr& e) { return e->cancelled; }),
                  m_entries.end());
  m_cancelled = 0;
}

void WaitingQueue::dropCancelledFront() {
  while (!m_entries.empty() && m_entries.front()->cancelled) {
    m_entries.pop_front();
    --m_cancelled;
  }
}

void WaitingQueue::pushBack(ElementPtr element) {
  purge();
  m_entries.push_back(std::move(element));
}

WaitingQueueElement* WaitingQueue::firstLive() {
  purge();
  dropCancelledFront();
  return m_entries.empty() ? nullptr : m_entries.front().get();
}

WaitingQueue::ElementPtr WaitingQueue::removeFirstLive() {
  WaitingQueueElement* first = firstLive();
  if (!first) return {};
  // firstLive has already cleared the cancelled entries, so the front is the live request it
  // returned.
  ElementPtr taken = std::move(m_entries.front());
  m_entries.pop_front();
  return taken;
}

WaitingQueue::ElementPtr WaitingQueue::removeLastLive() {
  purge();
  while (!m_entries.empty()) {
    ElementPtr taken = std::move(m_entries.back());
    m_entries.pop_back();
    if (!taken->cancelled) return taken;
    --m_cancelled;
  }
  return {};
}

void WaitingQueue::cancel(WaitingQueueElement& element) {
  element.cancelled = true;
  ++m_cancelled;
  // This may erase the queue's reference to element, so the caller must hold its own.
  purge();
}

}  // namespace Zeplibhelper400
