#pragma once

#include "support/io_faults.h"

namespace konshu::testing {

// Puts `call` in the place of the exchange of a replacement for the life of
// the object, and the system's back when it ends (SetExchangeCallForTesting).
class ExchangeCallForTest {
 public:
  explicit ExchangeCallForTest(ExchangeCall call) { SetExchangeCallForTesting(call); }
  ~ExchangeCallForTest() { SetExchangeCallForTesting(nullptr); }
  ExchangeCallForTest(const ExchangeCallForTest&) = delete;
  ExchangeCallForTest& operator=(const ExchangeCallForTest&) = delete;
};

}  // namespace konshu::testing
