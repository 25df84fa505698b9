#pragma once
// Polls for something another thread or process does, for state that offers
// no notification of its own.

#include <chrono>
#include <thread>

namespace testing_support {

// True as soon as `condition()` holds; false once `limit` has passed.
template <class Condition>
bool Eventually(Condition&& condition, std::chrono::steady_clock::duration limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace testing_support
