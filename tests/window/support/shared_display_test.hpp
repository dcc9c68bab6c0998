#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/xvfb_session.hpp"

namespace hashgen::test_support {

// A fixture whose tests share one private virtual display per test suite:
// starting Xvfb once keeps the real-window suites quick.
class SharedDisplayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_ = std::make_unique<XvfbSession>(); }
    static void TearDownTestSuite() { session_.reset(); }

    static const XvfbSession& x() { return *session_; }

  private:
    inline static std::unique_ptr<XvfbSession> session_;
};

}  // namespace hashgen::test_support
