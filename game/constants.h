// Combat Qerovin: the game's numeric codes.
//
// Hero classes, spell elements, the four directions spells are typed with,
// the code that closes a typed combination, and the menu buttons' style and
// size codes. They are plain ints on purpose: records and console input
// carry them as numbers. Their shown names live next to the code that
// prints them (spell.cpp for elements and arrows, player.cpp for classes).
#pragma once

// Hero classes (Player::player_class)
constexpr int MAGE = 0;
constexpr int ALCHIMIST = 1;
constexpr int WARRIOR = 2;
constexpr int ENGINEER = 3;
constexpr int ARCHER = 4;
constexpr int TAMER = 5;

// Spell elements (Spell::elements)
constexpr int FIRE = 0;
constexpr int AIR = 1;
constexpr int WATER = 2;
constexpr int EARTH = 3;
constexpr int EATHER = 4;

// Directions (Spell::combinaison), typed one per line while casting
constexpr int UP = 0;
constexpr int RIGHT = 1;
constexpr int DOWN = 2;
constexpr int LEFT = 3;
// Closes a combination that is the beginning of a longer one; never stored
constexpr int END_SPELL = 9;

// Menu button styles
constexpr int BUTTON_BASIC = 0;
constexpr int BUTTON_INACTIVE = 1;
constexpr int BUTTON_DANGER = 2;

// Menu button sizes
constexpr int BUTTON_SMALL = 0;
constexpr int BUTTON_MEDIUM = 1;
constexpr int BUTTON_BIG = 2;
