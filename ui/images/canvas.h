#pragma once
// A tiny vector painter for the program's built-in pixel art. Shapes are signed
// distance functions (negative inside, in design units); the canvas turns the
// distance at each pixel centre into anti-aliased coverage, so the same drawing
// comes out crisp at 16, 32 or 48 pixels.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace images {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1, alpha not premultiplied
};

// 0xRRGGBB with an optional opacity.
Color Rgb(std::uint32_t hex, float alpha = 1.0f);
Color Mix(Color a, Color b, float t);

struct Point {
  float x, y;
};

using Shape = std::function<float(float x, float y)>;

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape Box(float x0, float y0, float x1, float y1, float radius = 0);
// A stroke of the given width from a to b with round ends.
Shape Segment(Point a, Point b, float width);
Shape Polygon(std::vector<Point> points);
// A ring of the given width around radius r, kept only for angles (degrees,
// 0 = right, 90 = down) from `from` to `to` going clockwise.
Shape Arc(float cx, float cy, float r, float width, float from, float to);

Shape Union(std::initializer_list<Shape> shapes);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// Grows (positive) or shrinks (negative) a shape by `amount` design units.
Shape Grow(Shape s, float amount);
Shape Move(Shape s, float dx, float dy);
Shape Rotate(Shape s, float cx, float cy, float degrees);

// Colour as a function of the design-space position, for gradients.
using Paint = std::function<Color(float x, float y)>;
Paint Solid(Color c);
// Linear gradient from `top` at y0 to `bottom` at y1.
Paint VerticalGradient(Color top, float y0, Color bottom, float y1);
// Radial gradient: `inner` at the centre, `outer` at radius r and beyond.
Paint RadialGradient(Color inner, Color outer, float cx, float cy, float r);

class Canvas {
 public:
  // `width` x `height` pixels showing a design space `designWidth` units wide.
  Canvas(int width, int height, float designWidth);

  // Paints `paint` over the shape, blending with what is already there.
  // `softness` widens the edge (in design units) for shadows and glows.
  void Fill(const Shape& shape, const Paint& paint, float softness = 0);
  void Fill(const Shape& shape, Color color, float softness = 0) { Fill(shape, Solid(color), softness); }
  // A shape with a darker rim: the outline colour, then the body inset by `rim`.
  void FillOutlined(const Shape& shape, const Paint& body, Color outline, float rim = 1.0f);

  // Sets single pixels; rows of `art` use `palette` (pairs of character and colour).
  void PutPixels(const std::vector<const char*>& art, const std::vector<std::pair<char, Color>>& palette);

  int width() const { return width_; }
  int height() const { return height_; }
  // Straight RGBA, 8 bits per channel, rows top to bottom.
  std::vector<std::uint8_t> Rgba() const;

 private:
  int width_, height_;
  float scale_;                       // pixels per design unit
  std::vector<Color> premultiplied_;  // r, g, b already multiplied by a
};

}  // namespace images
