// Who reads the host clock, and how often: the sign that a worker which
// reads it at every wake-up has woken. A program built with clock_reads.cpp
// reads the host clock through it: the file defines HuxClockNow itself,
// which stands in front of the host library's (the program's symbols come
// first, for the plug-in's code and the host library alike), counts the
// call, and passes it on. Only the programs that list the file get it.
#pragma once

#include <cstdint>
#include <thread>

namespace huxtest {

uint64_t ClockReadsBy(std::thread::id thread);

}  // namespace huxtest
