// Test support: runs game code on scripted standard input and captures what
// it writes to standard output, through the real std::cin and std::cout.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

// Captured output, with a cap: code that loops while writing (a read that
// ignores the end of input, say) stops the test at once with a message
// instead of filling memory until the test's timeout.
class CappedOutput : public std::stringbuf {
public:
    static constexpr std::size_t kCap = 64 << 20;

protected:
    int sync() override {
        check();
        return std::stringbuf::sync();
    }
    int_type overflow(int_type c) override {
        check();
        return std::stringbuf::overflow(c);
    }

private:
    void check() {
        if (static_cast<std::size_t>(pptr() - pbase()) <= kCap) return;
        std::fprintf(stderr, "\nThe code under test wrote more than %zu MiB to standard output: "
                             "it is most likely looping. The last lines written:\n%s\n",
                     kCap >> 20, std::string(pptr() - 600, pptr()).c_str());
        std::abort();
    }
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_in_ = std::cin.rdbuf(input_.rdbuf());
        saved_out_ = std::cout.rdbuf(&output_);
        std::cin.clear();
    }
    void TearDown() override {
        std::cin.rdbuf(saved_in_);
        std::cout.rdbuf(saved_out_);
        std::cin.clear();
        std::cout.clear();  // a test may have made a write fail
    }

    // What the player types, from now on.
    void type(const std::string& text) {
        input_.str(text);
        input_.clear();
        std::cin.clear();
    }
    // Everything written so far; clears the capture.
    std::string take_output() {
        std::string text = output_.str();
        output_.str("");
        return text;
    }
    // What is left unread of the typed text.
    std::string unread() {
        std::string rest;
        std::getline(input_, rest, '\0');
        return rest;
    }

private:
    std::istringstream input_;
    CappedOutput output_;
    std::streambuf* saved_in_ = nullptr;
    std::streambuf* saved_out_ = nullptr;
};
