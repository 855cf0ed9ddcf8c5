// Test support: the expected texts that several suites share, each kept
// once as a file under tests/expected/, which the end-to-end harness reads
// too.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The whole of tests/expected/NAME, byte for byte.
inline std::string expected_text(const std::string& name) {
    std::ifstream file(std::string(QEROVIN_EXPECTED_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << "cannot read the expected text " << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The screen of the hero's first turn against the real roster, at tick 10:
// the hero's countdown has reached 0, the enemies' are nine ticks down.
inline std::string first_screen() { return expected_text("first_screen.txt"); }

// From a screen, the status block whose first line is `name`, with the
// empty line that ends it.
inline std::string block_of(const std::string& screen, const std::string& name) {
    const std::size_t start = screen.find("\n" + name + "\n");
    const std::size_t end = screen.find("\n\n", start + 1);
    EXPECT_TRUE(start != std::string::npos && end != std::string::npos) << "no block " << name;
    if (start == std::string::npos || end == std::string::npos) return "";
    return screen.substr(start + 1, end + 1 - start);
}
