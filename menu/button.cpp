// Combat Qerovin: button layout and drawing.
#include "menu/button.h"

#include "game/constants.h"

// Turns size and style codes into finished buttons, then draws or measures them. create_button
// takes its box from button_size and its font size from text_size, and stores absolute pixel
// positions, so a button does not follow a later change of screen size. draw_buttons and
// buttons_area both read those stored values, which keeps the measured area in step with what is
// drawn.
std::vector<float> button_size(int size, const std::vector<int>& screen_size) {
    // Any other code gets the smallest box. The division is whole: a medium box on 1920 x 1080 is
    // 120 x 67, not 67.5.
    int divisor = size == BUTTON_MEDIUM ? 16 : size == BUTTON_BIG ? 8 : 32;
    return {static_cast<float>(screen_size[0] / divisor),
            static_cast<float>(screen_size[1] / divisor)};
}

float text_size(int size) {
    // Fixed sizes: unlike the box, the label does not scale with the screen.
    if (size == BUTTON_MEDIUM) return 20.0f;
    if (size == BUTTON_BIG) return 25.0f;
    return 15.0f;
}

Button create_button(int style, int size, const std::vector<float>& relative_position,
                     const char* label, const std::vector<int>& screen_size) {
    const float centre_x = static_cast<float>(screen_size[0]) * relative_position[0];
    const float centre_y = static_cast<float>(screen_size[1]) * relative_position[1];
    const std::vector<float> box = button_size(size, screen_size);

    Button button;
    button.rect = {centre_x - box[0] / 2, centre_y - box[1] / 2, box[0], box[1]};
    button.font = GetFontDefault();
    button.font_size = text_size(size);
    button.text = label;
    // Measured with MeasureText but drawn with spacing 2, so the centring
    // is close rather than exact.
    const int half_width = MeasureText(label, static_cast<int>(button.font_size)) / 2;
    button.text_position = {centre_x - static_cast<float>(half_width),
                            centre_y - button.font_size / 2};
    button.spacing = 2.0f;
    // A style that is neither basic nor inactive falls through to red with white text.
    if (style == BUTTON_BASIC) {
        button.color = BLUE;
        button.text_color = BLACK;
    } else if (style == BUTTON_INACTIVE) {
        button.color = GRAY;
        button.text_color = BLACK;
    } else {
        button.color = RED;
        button.text_color = WHITE;
    }
    return button;
}

void draw_buttons(const std::vector<Button>& buttons) {
    for (const Button& b : buttons) {
        // The box goes first, or it would cover its own label.
        DrawRectangleRec(b.rect, b.color);
        DrawTextEx(b.font, b.text, b.text_position, b.font_size, b.spacing, b.text_color);
    }
}

Rectangle buttons_area(const std::vector<Button>& buttons) {
    float left = 0, top = 0, right = 0, bottom = 0;
    // The first rectangle sets all four bounds; starting from the zeros would stretch the area to
    // the screen's origin. With no buttons, the result is an empty rectangle at 0, 0.
    bool first = true;
    auto take = [&](Rectangle r) {
        if (first || r.x < left) left = r.x;
        if (first || r.y < top) top = r.y;
        if (first || r.x + r.width > right) right = r.x + r.width;
        if (first || r.y + r.height > bottom) bottom = r.y + r.height;
        first = false;
    };
    for (const Button& b : buttons) {
        take(b.rect);
        const Vector2 text = MeasureTextEx(b.font, b.text, b.font_size, b.spacing);
        take({b.text_position.x, b.text_position.y, text.x, text.y});
    }
    return {left, top, right - left, bottom - top};
}
