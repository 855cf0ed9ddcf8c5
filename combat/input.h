// Combat Qerovin: the combat's input.
//
// Everything the player decides during a fight is read here, from standard
// input, as whole numbers; what is typed ahead at a terminal before a fight
// is dropped here too.
#pragma once

// Reads the next number the player types, as `std::cin >> int` reads it:
// a word that begins with a number yields that number, and the rest of the
// word is read next, as input of its own ("3abc" is 3, then "abc"). What
// cannot be read as a number that fits an int is skipped to the end of its
// word with the line "Not a number", and reading goes on; a word of any
// length is skipped without being held in memory. Returns false once
// standard input has ended, and, reading nothing, once the output could
// not be written (combat/screens.h): an answer to a question the player
// never saw is not one.
bool read_number(int& value);

// True once standard input has ended (or failed): the player is gone.
bool input_ended();

// Readies standard input for a new fight. An earlier end of input is
// forgotten, so that a player who ended one fight with Ctrl-D can play the
// next; an input that is really closed simply ends again at the first read.
// When standard input is a terminal, whatever was typed before the fight
// is dropped; input from a pipe or a file is kept whole.
void reset_input();
