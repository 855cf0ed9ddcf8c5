// Combat Qerovin: the main menu's buttons.
//
// A button is laid out once from a centre given as fractions of the screen
// and a size code, so the menu scales with the monitor. Buttons are only
// drawn and hit-tested; what a click does is up to the menu loop.
// Needs raylib.
#pragma once

#include <vector>

#include "raylib.h"

//----------------------------------------------------------------------------
// Types
//----------------------------------------------------------------------------
struct Button {
    Rectangle rect = {0, 0, 0, 0};  // the box, and the click area
    Color color = {0, 0, 0, 0};
    Font font = {};
    const char* text = nullptr;     // not owned: must outlive the button
    Vector2 text_position = {0, 0};
    float font_size = 0.0f;
    float spacing = 2.0f;
    Color text_color = {0, 0, 0, 0};
};

//----------------------------------------------------------------------------
// Functions
//----------------------------------------------------------------------------
// Lays out a button of the given style and size centred on
// {relative_position[0] * width, relative_position[1] * height}, with
// screen_size = {width, height}. Needs raylib's default font, so a window.
Button create_button(int style, int size, const std::vector<float>& relative_position,
                     const char* label, const std::vector<int>& screen_size);

// {box width, box height} for a size code.
std::vector<float> button_size(int size, const std::vector<int>& screen_size);

// The label's font size for a size code.
float text_size(int size);

// Draws the buttons in order; call between BeginDrawing and EndDrawing.
void draw_buttons(const std::vector<Button>& buttons);

// The smallest rectangle holding every pixel draw_buttons draws: the boxes,
// and their labels, which may be wider than a small box.
Rectangle buttons_area(const std::vector<Button>& buttons);
