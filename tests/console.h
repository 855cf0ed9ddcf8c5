// Test support: runs game code on scripted standard input and captures what
// it writes to standard output, through the real std::cin and std::cout.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_in_ = std::cin.rdbuf(input_.rdbuf());
        saved_out_ = std::cout.rdbuf(output_.rdbuf());
        std::cin.clear();
    }
    void TearDown() override {
        std::cin.rdbuf(saved_in_);
        std::cout.rdbuf(saved_out_);
        std::cin.clear();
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
    std::ostringstream output_;
    std::streambuf* saved_in_ = nullptr;
    std::streambuf* saved_out_ = nullptr;
};
