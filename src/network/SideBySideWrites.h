#pragma once
// Writes to many devices at once (the writes without log-in of an address plan or a batch): most
// of a write is waiting for the device and deriving the password's keys, which PasswordDerivation
// spreads over the cores, so writes run side by side while their outcomes still come in row order.
#include <functional>

constexpr int kWritesAtOnce = 16;

// Calls write(i) for i in 0..count-1, at most kWritesAtOnce at a time, each on a thread of its own
// (write must be safe to call from several threads at once); then done(i, code) with what write(i)
// returned, in order of i, on the calling thread, each as soon as it and every one before it have
// been written. Returns when the last done() has.
void writeSideBySide(int count, const std::function<int(int index)> &write,
                     const std::function<void(int index, int code)> &done);
