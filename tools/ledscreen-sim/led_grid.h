// The LEDs of a screen: one entry per pixel, dark or lit in a colour code.
#ifndef LEDSCREEN_SIM_LED_GRID_H
#define LEDSCREEN_SIM_LED_GRID_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ledsim {

class LedGrid {
public:
    static constexpr int kDark = -1;

    LedGrid() = default;
    LedGrid(int width, int height)
        : m_width(width > 0 ? width : 0),
          m_height(height > 0 ? height : 0),
          m_leds(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), kDark) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // kDark, or the colour code the LED is lit in; kDark outside the screen.
    int Colour(int x, int y) const { return Inside(x, y) ? m_leds[Index(x, y)] : kDark; }
    bool Lit(int x, int y) const { return Colour(x, y) != kDark; }
    // Lights one LED; a position outside the screen is ignored.
    void Light(int x, int y, uint8_t colour) {
        if (Inside(x, y)) m_leds[Index(x, y)] = colour;
    }
    size_t LitCount() const {
        size_t n = 0;
        for (int16_t v : m_leds) n += v != kDark;
        return n;
    }

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<int16_t> m_leds;
};

}  // namespace ledsim

#endif
