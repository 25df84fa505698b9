/*
 * Draws images from signed-distance shapes. Each Shape maps a point in design units to its
 * distance from the shape's edge, negative inside, and combinators build new Shapes from old ones.
 * Canvas scales design units to pixels, samples each pixel centre, turns distance into
 * anti-aliased coverage and blends Paint colours into a premultiplied buffer. Rgba
 * un-premultiplies that buffer into 8-bit bytes. Shapes and Paints are closures evaluated once per
 * pixel on every Fill.
 */
#include "ui/images/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace images {
namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// The colour comes from 0xRRGGBB; for example, 0xff8000 gives r=1, g≈0.502, b=0.
Color Rgb(std::uint32_t hex, float alpha) {
  return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha};
}

Color Mix(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Shape Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
  // Distance in the stretched space, scaled back by the smaller radius: close
  // enough to a true distance near the edge, which is all anti-aliasing needs.
  const float k = std::min(rx, ry);
  return [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * k; };
}

Shape Box(float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The half extents are shrunk by the radius, so the rounded box is the inner box grown by it.
  // For Box(0,0,10,6,1), hx=4 and hy=2. At the centre (5,3), qx=-4 and qy=-2, so the distance is 0
  // + (-2) - 1 = -3, three units from the nearest edge.
  const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  return [=](float x, float y) {
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Shape Segment(Point a, Point b, float width) {
  return [=](float x, float y) {
    const float px = x - a.x, py = y - a.y, dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    // t is the projection onto the segment, clamped to its ends, so the distance is to the nearest
    // point of the segment. A zero-length segment becomes a disc whose diameter is width.
    const float t = length2 > 0 ? Clamp01((px * dx + py * dy) / length2) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t) - width / 2;
  };
}

Shape Polygon(std::vector<Point> points) {
  return [points = std::move(points)](float x, float y) {
    float distance = std::numeric_limits<float>::max();
    bool inside = false;
    // j trails i, so each edge runs from the previous point to the current one, including the
    // closing edge from the last point back to the first.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point a = points[j], b = points[i];
      const float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
      const float length2 = ex * ex + ey * ey;
      const float t = length2 > 0 ? Clamp01((wx * ex + wy * ey) / length2) : 0.0f;
      distance = std::min(distance, std::hypot(wx - ex * t, wy - ey * t));
      // Even-odd crossing test: a ray to the right of the point flips the inside state at each
      // edge it crosses. The y condition excludes horizontal edges, so ey is never zero in the
      // division.
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
    }
    return inside ? -distance : distance;
  };
}

Shape Arc(float cx, float cy, float r, float width, float from, float to) {
  const Shape ring = [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; };
  return [=](float x, float y) {
    const float angle = std::atan2(y - cy, x - cx) * 180.0f / kPi;
    // Both angles are measured from `from` and brought into 0..360. For from 0 and to 90 the span
    // is 90; a point at 45 degrees has offset 45 and so is measured against the ring.
    const float span = std::fmod(to - from + 720.0f, 360.0f);
    const float offset = std::fmod(angle - from + 720.0f, 360.0f);
    if (offset <= span) return ring(x, y);
    // Outside the span: distance to the nearer end cap (round ends).
    const auto end = [&](float degrees) {
      const float a = degrees * kPi / 180.0f;
      return std::hypot(x - (cx + r * std::cos(a)), y - (cy + r * std::sin(a))) - width / 2;
    };
    return std::min(end(from), end(to));
  };
}

Shape Union(std::initializer_list<Shape> shapes) {
  std::vector<Shape> all(shapes);
  return [all](float x, float y) {
    float d = std::numeric_limits<float>::max();
    // The union is the smallest distance. An empty list gives float max, which covers no pixel.
    for (const Shape& s : all) d = std::min(d, s(x, y));
    return d;
  };
}

Shape Intersect(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Negating b's distance keeps only the points that are inside a and outside b.
Shape Subtract(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Grow(Shape s, float amount) {
  return [=](float x, float y) { return s(x, y) - amount; };
}

Shape Move(Shape s, float dx, float dy) {
  // The sample point is mapped the opposite way, so the shape itself moves by (dx, dy); Rotate
  // likewise turns it by `degrees`.
  return [=](float x, float y) { return s(x - dx, y - dy); };
}

Shape Rotate(Shape s, float cx, float cy, float degrees) {
  const float a = -degrees * kPi / 180.0f, c = std::cos(a), n = std::sin(a);
  return [=](float x, float y) {
    const float px = x - cx, py = y - cy;
    return s(cx + px * c - py * n, cy + px * n + py * c);
  };
}

Paint Solid(Color c) {
  return [=](float, float) { return c; };
}

Paint VerticalGradient(Color top, float y0, Color bottom, float y1) {
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

Paint RadialGradient(Color inner, Color outer, float cx, float cy, float r) {
  return [=](float x, float y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / r); };
}

Canvas::Canvas(int width, int height, float designWidth)
    : width_(width),
      height_(height),
      scale_(width / designWidth),
      premultiplied_(static_cast<std::size_t>(width * height)) {}

void Canvas::Fill(const Shape& shape, const Paint& paint, float softness) {
  for (int py = 0; py < height_; ++py) {
    for (int px = 0; px < width_; ++px) {
      // These are pixel centres in design units; scale_ is pixels per design unit.
      const float x = (px + 0.5f) / scale_, y = (py + 0.5f) / scale_;
      const float distancePixels = shape(x, y) * scale_;
      const float edge = 1.0f + softness * scale_;
      // Coverage falls linearly across an edge band one pixel wide plus the softness. It is 0.5
      // exactly on the edge and reaches 1 half a pixel inside when softness is 0.
      const float coverage = Clamp01(0.5f - distancePixels / edge);
      if (coverage <= 0) continue;
      const Color c = paint(x, y);
      const float a = c.a * coverage;
      Color& dst = premultiplied_[static_cast<std::size_t>(py * width_ + px)];
      // Source-over on premultiplied values: the paint colour is weighted by its effective alpha,
      // and the destination by what remains.
      dst.r = c.r * a + dst.r * (1 - a);
      dst.g = c.g * a + dst.g * (1 - a);
      dst.b = c.b * a + dst.b * (1 - a);
      dst.a = a + dst.a * (1 - a);
    }
  }
}

void Canvas::FillOutlined(const Shape& shape, const Paint& body, Color outline, float rim) {
  Fill(shape, outline);
  // The outline covers the whole shape, then the body covers the shape shrunk by rim, leaving an
  // outline band rim units wide.
  Fill(Grow(shape, -rim), body);
}

void Canvas::PutPixels(const std::vector<const char*>& art,
                       const std::vector<std::pair<char, Color>>& palette) {
  for (int y = 0; y < height_ && y < static_cast<int>(art.size()); ++y) {
    for (int x = 0; x < width_ && art[static_cast<std::size_t>(y)][x] != '\0'; ++x) {
      for (const auto& [key, color] : palette) {
        if (key != art[static_cast<std::size_t>(y)][x]) continue;
        // Pixel art overwrites instead of blending. A character with no palette entry leaves its
        // pixel unchanged, and a short row stops at its terminator.
        premultiplied_[static_cast<std::size_t>(y * width_ + x)] = {color.r * color.a, color.g * color.a,
                                                                    color.b * color.a, color.a};
      }
    }
  }
}

std::vector<std::uint8_t> Canvas::Rgba() const {
  std::vector<std::uint8_t> out;
  out.reserve(premultiplied_.size() * 4);
  const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (const Color& c : premultiplied_) {
    // A pixel with zero alpha is divided by 1 so that no division by zero occurs.
    const float a = c.a > 0 ? c.a : 1.0f;
    out.push_back(byte(c.r / a));
    out.push_back(byte(c.g / a));
    out.push_back(byte(c.b / a));
    out.push_back(byte(c.a));
  }
  return out;
}

}  // namespace images
