/*
 * Counts the kernel's events for one path by draining a non-blocking inotify descriptor.
 */
#include "tests/support/file_watch.h"

#include <unistd.h>

namespace huxtest {

FileWatch::FileWatch(const std::string& path, uint32_t events) : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_descriptor.valid()) m_ok = inotify_add_watch(m_descriptor.get(), path.c_str(), events) >= 0;
}

size_t FileWatch::Events() const
{
    size_t events = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = read(m_descriptor.get(), buffer, sizeof buffer);
        // With nothing queued the non-blocking read returns -1, which ends the count instead of
        // waiting.
        if (length <= 0) return events;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            ++events;
            // The name after an event varies in length, so len is added to the header's size.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace huxtest
