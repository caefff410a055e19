// What the kernel says a thread of this process is doing: the condition to
// wait for when a test must act only once another thread blocks (on a lock,
// an event, a database's busy wait).
#pragma once

namespace huxtest {

// The kernel's id of the calling thread.
int CurrentThreadId();
// The thread's state letter from /proc ('R' running, 'S' asleep in a wait,
// 'D' in the disk, ...); '?' when it cannot be read (the thread has ended).
char ThreadState(int threadId);
// Asleep in a wait (state 'S').
bool ThreadIsAsleep(int threadId);

}  // namespace huxtest
