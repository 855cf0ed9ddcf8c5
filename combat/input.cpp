// Combat Qerovin: reading the player's numbers from standard input.
#include "combat/input.h"

#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iostream>

#include "combat/screens.h"

static bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class Word { none, number, not_number };

// Reads the next number as `std::cin >> int` does: a sign and the digits
// after it, up to the first character that is not a digit, which is left
// for the next read ("3abc" is 3, then "abc"; "0x10" is 0, then "x10").
// What that extraction cannot read at all (no digit, or a number outside
// int's range) is not a number: the rest of its word is skipped, where the
// extraction would leave the stream stuck. Nothing is stored, so an endless
// word costs no memory, and the whitespace after a word is left unread.
static Word read_word(int& value) {
    std::istream::sentry ready(std::cin, true);
    if (!ready) return Word::none;
    using traits = std::char_traits<char>;
    std::streambuf& in = *std::cin.rdbuf();
    int c = in.sgetc();
    while (c != traits::eof() && is_space(c)) c = in.snextc();
    if (c == traits::eof()) {
        std::cin.setstate(std::ios::eofbit | std::ios::failbit);
        return Word::none;
    }
    const bool negative = c == '-';
    if (c == '+' || c == '-') c = in.snextc();
    // Saturates just past int's range, so the digits never overflow.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    bool digits = false;
    for (; c != traits::eof() && c >= '0' && c <= '9'; c = in.snextc()) {
        digits = true;
        magnitude = std::min(limit + 1, magnitude * 10 + (c - '0'));
    }
    if (!digits || magnitude > (negative ? limit : limit - 1)) {
        while (c != traits::eof() && !is_space(c)) c = in.snextc();
        if (c == traits::eof()) std::cin.setstate(std::ios::eofbit);
        return Word::not_number;
    }
    if (c == traits::eof()) std::cin.setstate(std::ios::eofbit);
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return Word::number;
}

bool read_number(int& value) {
    if (output_failed()) return false;
    for (;;) {
        switch (read_word(value)) {
        case Word::number:
            return true;
        case Word::none:
            return false;
        case Word::not_number:
            std::cout << "Not a number" << std::endl;
            break;
        }
    }
}

bool input_ended() { return !std::cin; }

void reset_input() {
    std::cin.clear();
    std::clearerr(stdin);  // stdio keeps its own end-of-file mark
    // At a terminal, what was typed while no fight ran (at the menu, or
    // after the word that ended the last fight) was not meant for this
    // fight. A pipe or a file is a script, and is played as it stands.
    if (isatty(STDIN_FILENO)) {
        __fpurge(stdin);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}
