/*
 * Draws each built-in picture on a Canvas by building signed-distance shapes and filling them back
 * to front, because every Fill blends over what is already painted. The icons share a 32-unit
 * design grid, so one drawing serves any pixel size; the fish uses a 48-unit grid instead. Shadow,
 * Gloss and ArrowHead are shared helpers, and Finish packs a finished canvas into the Pixels the
 * encoders take. The row markers skip shapes entirely: Marker sets single pixels from character
 * art on a 13 x 9 canvas, with '.' mapped to the marker key colour.
 */
#include "ui/images/drawings.h"

#include <cmath>
#include <tuple>

#include "ui/images/canvas.h"

namespace images {
namespace {

constexpr float kGrid = 32.0f;  // design units across a tab or button icon

// Copies the canvas size and its straight RGBA bytes into one Pixels value.
Pixels Finish(const Canvas& canvas) { return {canvas.width(), canvas.height(), canvas.Rgba()}; }

// A soft shadow below and to the right of a shape, so icons lift off the tab.
void Shadow(Canvas& c, const Shape& shape) { c.Fill(Move(shape, 0.7f, 1.1f), Rgb(0x000000, 0.28f), 1.2f); }

// A gloss on the upper part of a round body.
void Gloss(Canvas& c, float cx, float cy, float rx, float ry) {
  // The white fades from 0.55 opacity at the ellipse's top edge (cy - ry) to nothing at its bottom
  // edge (cy + ry), so only the upper part visibly shines.
  c.Fill(Ellipse(cx, cy, rx, ry),
         VerticalGradient(Rgb(0xffffff, 0.55f), cy - ry, Rgb(0xffffff, 0.0f), cy + ry));
}

// The point at `degrees` on a circle and an arrowhead there pointing clockwise.
Shape ArrowHead(float cx, float cy, float r, float degrees, float length, float halfWidth) {
  // Converts degrees to radians. Angle 0 points right and, because y grows downwards, 90 points
  // down, which matches the angles Arc uses.
  const float a = degrees * 3.14159265f / 180.0f;
  const float px = cx + r * std::cos(a), py = cy + r * std::sin(a);
  // (nx, ny) is the outward normal at the point, and (tx, ty) is the tangent for a growing angle,
  // which turns clockwise on screen. For example, degrees 0 with r 9.5 around (16, 16) gives the
  // point (25.5, 16), the base corners (25.5 ± 4.3, 16) and the tip (25.5, 21.5).
  const float nx = std::cos(a), ny = std::sin(a), tx = -ny, ty = nx;
  return Polygon({{px + nx * halfWidth, py + ny * halfWidth},
                  {px + tx * length, py + ty * length},
                  {px - nx * halfWidth, py - ny * halfWidth}});
}

}  // namespace

// Draws two speech bubbles, each a rounded box joined with a triangular tail. The orange back
// bubble is painted first, so the blue front bubble and its shadow lie over it. Three white
// strokes mark text on the back bubble, and three strokes form an A on the front one.
Pixels DrawTranslation(int size) {
  Canvas c(size, size, kGrid);
  const Shape back = Union({Box(11, 2.5f, 30, 18.5f, 4), Polygon({{22, 17}, {28.5f, 23.5f}, {26.5f, 16}})});
  Shadow(c, back);
  c.FillOutlined(back, VerticalGradient(Rgb(0xffd166), 3, Rgb(0xf08c00), 18), Rgb(0xa65300));
  for (float y : {7.0f, 10.5f, 14.0f}) c.Fill(Segment({20.5f, y}, {26.5f, y}, 1.6f), Rgb(0xffffff, 0.9f));
  const Shape front = Union({Box(2, 10.5f, 21.5f, 27.5f, 4), Polygon({{5, 26}, {3, 31}, {11.5f, 26.5f}})});
  Shadow(c, front);
  c.FillOutlined(front, VerticalGradient(Rgb(0x64b5ff), 11, Rgb(0x1e5fc8), 27), Rgb(0x123f8a));
  const Color white = Rgb(0xffffff);
  c.Fill(Union({Segment({7.2f, 24}, {11.75f, 13.5f}, 2.5f), Segment({11.75f, 13.5f}, {16.3f, 24}, 2.5f),
                Segment({9.2f, 20.3f}, {14.3f, 20.3f}, 2.0f)}),
         white);
  return Finish(c);
}

// Paints the envelope, then its lower fold lines at 0.6 opacity. The flap triangle goes over their
// upper ends, then the flap's edges, then a heart made of two circles and a triangle on the flap's
// point.
Pixels DrawLetter(int size) {
  Canvas c(size, size, kGrid);
  const Shape envelope = Box(2.5f, 7.5f, 29.5f, 25.5f, 2);
  Shadow(c, envelope);
  c.FillOutlined(envelope, VerticalGradient(Rgb(0xfffdf5), 8, Rgb(0xe9d6a8), 25), Rgb(0x7a5a2a));
  const Color fold = Rgb(0xa8874f);
  c.Fill(Union({Segment({3.5f, 24.5f}, {13, 16.5f}, 1.1f), Segment({28.5f, 24.5f}, {19, 16.5f}, 1.1f)}),
         Rgb(0xa8874f, 0.6f));
  c.Fill(Polygon({{3.4f, 8.5f}, {16, 18.5f}, {28.6f, 8.5f}}),
         VerticalGradient(Rgb(0xfff6dc), 8, Rgb(0xf0dfb4), 18));
  c.Fill(Union({Segment({3.6f, 8.7f}, {16, 18.5f}, 1.3f), Segment({16, 18.5f}, {28.4f, 8.7f}, 1.3f)}), fold);
  const Shape heart = Union({Circle(14.3f, 17.4f, 2.3f), Circle(17.7f, 17.4f, 2.3f),
                             Polygon({{12.1f, 18.3f}, {19.9f, 18.3f}, {16, 22.6f}})});
  c.FillOutlined(heart, VerticalGradient(Rgb(0xff6b6b), 15, Rgb(0xc62828), 22), Rgb(0x7f1010), 0.8f);
  return Finish(c);
}

Pixels DrawFunArt(int size) {
  Canvas c(size, size, kGrid);
  // The palette is an ellipse with two circles cut away. One is a thumb hole inside it; the other,
  // centred at x 30, bites into the right edge, since the ellipse only reaches 15.5 + 13.5 = 29.
  const Shape palette =
      Subtract(Subtract(Ellipse(15.5f, 16.5f, 13.5f, 11.5f), Circle(21, 22, 2.6f)), Circle(30, 22.5f, 4.5f));
  Shadow(c, palette);
  c.FillOutlined(palette, VerticalGradient(Rgb(0xf6d19b), 5, Rgb(0xcf8a3e), 28), Rgb(0x6d4316));
  struct Dot {
    float x, y;
    std::uint32_t colour;
  } dots[] = {{8.5f, 14, 0xe53935},
              {12.5f, 9, 0xfdd835},
              {19, 8.5f, 0x43a047},
              {24.5f, 12.5f, 0x1e88e5},
              {8.5f, 20.5f, 0x8e24aa}};
  for (const Dot& d : dots) {
    c.FillOutlined(Circle(d.x, d.y, 2.6f), Solid(Rgb(d.colour)), Rgb(0x3e2a10, 0.8f), 0.6f);
    // A small white shine is set up and to the left of each dot's centre.
    c.Fill(Circle(d.x - 0.7f, d.y - 0.8f, 0.8f), Rgb(0xffffff, 0.6f));
  }
  // A brush resting across the palette.
  c.Fill(Segment({17, 29.5f}, {27, 19.5f}, 2.2f), Rgb(0x5d4037));
  // The ferrule and the tip carry on the handle's line, because each segment starts where the
  // previous one ends.
  c.Fill(Segment({27, 19.5f}, {29, 17.5f}, 2.6f), Rgb(0xb0bec5));
  c.Fill(Segment({29, 17.5f}, {30.6f, 15.9f}, 2.0f), Rgb(0xe53935));
  return Finish(c);
}

// The antenna stem and ball go first. The ears come before the head, so the head covers their
// inner ends: the ears reach x 7, and the head starts at 5.5.
Pixels DrawRobot(int size) {
  Canvas c(size, size, kGrid);
  const Color metalDark = Rgb(0x3f4f60);
  c.Fill(Segment({16, 3.5f}, {16, 9}, 1.6f), metalDark);
  c.FillOutlined(Circle(16, 3.6f, 2.3f), Solid(Rgb(0xff5252)), Rgb(0x8e1b1b), 0.7f);
  const Shape ears = Union({Box(2.5f, 13.5f, 7, 21.5f, 1.5f), Box(25, 13.5f, 29.5f, 21.5f, 1.5f)});
  c.FillOutlined(ears, Solid(Rgb(0x90a4ae)), metalDark, 0.9f);
  const Shape head = Box(5.5f, 8.5f, 26.5f, 28, 4.5f);
  Shadow(c, head);
  c.FillOutlined(head, VerticalGradient(Rgb(0xe3ecf4), 9, Rgb(0x8299b0), 28), metalDark);
  for (float x : {11.5f, 20.5f}) {
    // Each eye's gradient centre sits 0.8 left of and 1 above the eye's centre, on the same side
    // as the white highlight drawn next.
    c.FillOutlined(Circle(x, 16, 3.1f), RadialGradient(Rgb(0xb3f5ff), Rgb(0x00a6d6), x - 0.8f, 15, 3.5f),
                   Rgb(0x1c3a4a), 0.8f);
    c.Fill(Circle(x - 1, 15, 0.9f), Rgb(0xffffff, 0.9f));
  }
  c.FillOutlined(Box(10.5f, 21, 21.5f, 25, 1.2f), Solid(Rgb(0xf5f7fa)), Rgb(0x2b3947), 0.8f);
  // Three dividers split the 11-unit mouth at its quarter points: 10.5 + 2.75 = 13.25, then 16,
  // then 18.75.
  for (float x : {13.25f, 16.0f, 18.75f}) c.Fill(Segment({x, 21.4f}, {x, 24.6f}, 0.7f), Rgb(0x2b3947));
  return Finish(c);
}

Pixels DrawBroadcast(int size) {
  Canvas c(size, size, kGrid);
  // The handle is drawn first so the body hides its top. At the handle's centre x 9.5, the body's
  // lower edge lies near y 22.9, below the handle's top at 18.
  const Shape handle = Box(7.5f, 18, 11.5f, 27.5f, 1.5f);
  c.FillOutlined(handle, Solid(Rgb(0x546e7a)), Rgb(0x263238), 0.9f);
  const Shape body =
      Union({Polygon({{4, 12}, {17.5f, 5}, {17.5f, 27}, {4, 20}}), Box(1.5f, 11, 6.5f, 21, 1.5f)});
  Shadow(c, body);
  c.FillOutlined(body, VerticalGradient(Rgb(0xffb264), 6, Rgb(0xe8590c), 26), Rgb(0x8a3300));
  c.FillOutlined(Box(16.5f, 3.5f, 20.5f, 28.5f, 2), VerticalGradient(Rgb(0xffd0a0), 4, Rgb(0xf57c00), 28),
                 Rgb(0x8a3300));
  const Color wave = Rgb(0x1e88e5);
  // Arcs from -45 to 45 degrees are centred on angle 0, so both waves open to the right of the
  // rim's edge at x 20.5.
  c.Fill(Arc(20.5f, 16, 5, 2, -45, 45), wave);
  c.Fill(Arc(20.5f, 16, 9.5f, 2, -45, 45), wave);
  return Finish(c);
}

Pixels DrawSpeech(int size) {
  Canvas c(size, size, kGrid);
  const Shape speaker =
      Union({Box(2.5f, 11.5f, 9.5f, 20.5f, 1), Polygon({{8.5f, 12}, {16, 5.5f}, {16, 26.5f}, {8.5f, 20}})});
  Shadow(c, speaker);
  c.FillOutlined(speaker, VerticalGradient(Rgb(0xb0bec5), 6, Rgb(0x455a64), 26), Rgb(0x1f2b31));
  const Color wave = Rgb(0x2e9e48);
  // Three concentric arcs, 4 units apart, are centred where the speaker cone widens and open to
  // the right.
  c.Fill(Arc(16, 16, 4.5f, 2.2f, -50, 50), wave);
  c.Fill(Arc(16, 16, 8.5f, 2.2f, -50, 50), wave);
  c.Fill(Arc(16, 16, 12.5f, 2.2f, -50, 50), wave);
  return Finish(c);
}

Pixels DrawFilter(int size) {
  Canvas c(size, size, kGrid);
  const Shape funnel = Polygon({{2.5f, 4.5f}, {29.5f, 4.5f}, {19, 16}, {19, 26}, {13, 29.5f}, {13, 16}});
  Shadow(c, funnel);
  c.FillOutlined(funnel, VerticalGradient(Rgb(0x7cc3ff), 5, Rgb(0x1565c0), 29), Rgb(0x0b3c7f));
  // Growing by -1 keeps the highlight one unit inside the funnel, which is FillOutlined's default
  // rim width. The box limits it to the band above y 8.5.
  c.Fill(Intersect(Grow(funnel, -1.0f), Box(0, 0, 32, 8.5f)), Rgb(0xe3f2fd, 0.85f));
  c.Fill(Segment({15, 17}, {15, 26.5f}, 1.0f), Rgb(0xffffff, 0.45f));
  return Finish(c);
}

Pixels DrawSettings(int size) {
  Canvas c(size, size, kGrid);
  Shape teeth = Circle(16, 16, 10.5f);
  // Adds eight teeth, one box every 45 degrees around the centre. The box spans y 1.8 to 9, so
  // each tooth stands 3.7 units past the circle's top at 5.5. Each pass nests the shape one Union
  // deeper.
  for (int k = 0; k < 8; ++k)
    teeth = Union({teeth, Rotate(Box(13.6f, 1.8f, 18.4f, 9, 1), 16, 16, k * 45.0f)});
  const Shape gear = Subtract(teeth, Circle(16, 16, 4.3f));
  Shadow(c, gear);
  c.FillOutlined(gear, RadialGradient(Rgb(0xf5f7f8), Rgb(0x6f8592), 12, 11, 17), Rgb(0x2f3d45));
  // Draws a thin translucent ring between radius 6.2 and 7.2, around the 4.3-unit hole.
  c.Fill(Subtract(Circle(16, 16, 7.2f), Circle(16, 16, 6.2f)), Rgb(0x2f3d45, 0.35f));
  return Finish(c);
}

Pixels DrawVoice(int size) {
  Canvas c(size, size, kGrid);
  const Color stand = Rgb(0x37474f);
  // Angles 0 to 180 run clockwise through 90, which points down, so this is the lower half of a
  // ring. Its bottom at 13 + 8.5 = 21.5 is where the stem segment starts, and the capsule drawn
  // later covers the arc's middle.
  c.Fill(Arc(16, 13, 8.5f, 2.2f, 0, 180), stand);
  c.Fill(Segment({16, 21.5f}, {16, 27}, 2.2f), stand);
  c.Fill(Segment({10.5f, 28}, {21.5f, 28}, 2.8f), stand);
  const Shape capsule = Box(11, 2.5f, 21, 20.5f, 5);
  Shadow(c, capsule);
  c.FillOutlined(capsule, VerticalGradient(Rgb(0x9fb3bf), 3, Rgb(0x3b4d57), 20), Rgb(0x1d272c));
  for (float y : {7.0f, 10.0f, 13.0f}) c.Fill(Segment({13.5f, y}, {18.5f, y}, 0.8f), Rgb(0x1d272c, 0.6f));
  c.Fill(Box(12.6f, 4, 14.2f, 17, 0.8f), Rgb(0xffffff, 0.35f));
  return Finish(c);
}

Pixels DrawRecord(int size) {
  Canvas c(size, size, kGrid);
  const Shape disc = Circle(16, 16, 13.5f);
  Shadow(c, disc);
  c.FillOutlined(disc, RadialGradient(Rgb(0x6d6d6d), Rgb(0x262626), 12, 11, 18), Rgb(0x111111));
  c.FillOutlined(Circle(16, 16, 8), RadialGradient(Rgb(0xff8a80), Rgb(0xd50000), 13.5f, 13, 9.5f),
                 Rgb(0x6b0000), 0.8f);
  // The gloss sits up and to the left on the red label, on the same side as the label's gradient
  // centre.
  Gloss(c, 14.5f, 12.5f, 4, 2.4f);
  return Finish(c);
}

Pixels DrawUpdate(int size) {
  Canvas c(size, size, kGrid);
  const float r = 9.5f;
  // Two 130-degree arcs sit on opposite sides, each with a head 5 degrees before its clockwise end
  // (325 of 330, 145 of 150), so both arrows turn the same way. The head's base is 8.6 units wide,
  // so it overhangs the 3.4-unit ring on both sides.
  const Shape arrows = Union({Arc(16, 16, r, 3.4f, 200, 330), ArrowHead(16, 16, r, 325, 5.5f, 4.3f),
                              Arc(16, 16, r, 3.4f, 20, 150), ArrowHead(16, 16, r, 145, 5.5f, 4.3f)});
  Shadow(c, arrows);
  c.FillOutlined(arrows, VerticalGradient(Rgb(0x7bd67f), 4, Rgb(0x2e7d32), 28), Rgb(0x154a18), 0.9f);
  return Finish(c);
}

Pixels DrawHome(int size) {
  Canvas c(size, size, kGrid);
  // The chimney is painted first so the roof, drawn last, covers its lower end. At the chimney's
  // centre x 22.5, the roof spans about y 8.8 to 14.2, and it also covers the top of the walls.
  c.FillOutlined(Box(20.5f, 4.5f, 24.5f, 13), Solid(Rgb(0xa1665e)), Rgb(0x4e2a24), 0.8f);
  const Shape walls = Box(6, 14, 26, 28.5f, 0.8f);
  Shadow(c, walls);
  c.FillOutlined(walls, VerticalGradient(Rgb(0xfff8ec), 14, Rgb(0xf3d9b1), 28), Rgb(0x7b5e45));
  c.FillOutlined(Box(13.5f, 19, 18.5f, 28.5f, 1), VerticalGradient(Rgb(0xb06a3b), 19, Rgb(0x7a3e1a), 28),
                 Rgb(0x4a2410), 0.8f);
  c.Fill(Circle(17.2f, 24, 0.6f), Rgb(0xffd54f));
  for (float x : {8.5f, 20.5f})
    c.FillOutlined(Box(x, 17, x + 3.5f, 20.5f, 0.4f), Solid(Rgb(0x9ad8ff)), Rgb(0x4a3a2a), 0.7f);
  const Shape roof = Polygon({{1.5f, 16}, {16, 3}, {30.5f, 16}, {27.5f, 18.5f}, {16, 8.5f}, {4.5f, 18.5f}});
  Shadow(c, roof);
  c.FillOutlined(roof, VerticalGradient(Rgb(0xff7a6b), 3, Rgb(0xc62828), 18), Rgb(0x6e1010));
  return Finish(c);
}

Pixels DrawInfo(int size) {
  Canvas c(size, size, kGrid);
  const Shape disc = Circle(16, 16, 13.5f);
  Shadow(c, disc);
  c.FillOutlined(disc, RadialGradient(Rgb(0x7cc3ff), Rgb(0x1456b0), 12, 10, 19), Rgb(0x0a3575));
  Gloss(c, 16, 9.5f, 9, 5);
  const Color white = Rgb(0xffffff);
  // A white dot and a rounded bar are placed over the disc and its gloss.
  c.Fill(Circle(16, 9.3f, 2.3f), white);
  c.Fill(Box(13.9f, 13.4f, 18.1f, 24.6f, 1.2f), white);
  return Finish(c);
}

Pixels DrawExit(int size) {
  Canvas c(size, size, kGrid);
  const Shape disc = Circle(16, 16, 13.5f);
  Shadow(c, disc);
  c.FillOutlined(disc, RadialGradient(Rgb(0xff7b6e), Rgb(0xb71c1c), 12, 10, 19), Rgb(0x6a0d0d));
  Gloss(c, 16, 9.5f, 9, 5);
  const Color white = Rgb(0xffffff);
  // The arc runs clockwise from -50 to 230, which is 280 degrees. That leaves an 80-degree gap
  // centred on 270, pointing up, and the vertical stroke drawn next fills the gap.
  c.Fill(Arc(16, 16.8f, 7, 2.7f, -50, 230), white);
  c.Fill(Segment({16, 7}, {16, 15.5f}, 2.7f), white);
  return Finish(c);
}

Pixels DrawFish(int size) {
  // Uses a 48-unit design grid, not the 32-unit grid of the icons.
  Canvas c(size, size, 48);
  // Bubbles rising from the mouth.
  for (const auto& [x, y, r] : {std::tuple{6.5f, 13.0f, 2.4f}, {9.5f, 6.5f, 1.8f}, {5.0f, 2.5f, 1.3f}})
    c.Fill(Subtract(Circle(x, y, r), Circle(x, y, r - 0.7f)), Rgb(0x29b6f6, 0.9f));
  // The fins are painted before the body, so the body covers their roots.
  const Shape fins =
      Union({Polygon({{14, 17}, {24, 8.5f}, {29, 18}}), Polygon({{18, 32}, {23, 39}, {26, 32}})});
  c.FillOutlined(fins, VerticalGradient(Rgb(0xffcc80), 8, Rgb(0xef6c00), 39), Rgb(0x8a3500));
  const Shape body =
      Union({Ellipse(20, 25, 14.5f, 10.5f), Polygon({{31, 25}, {45, 13}, {41.5f, 25}, {45, 37}})});
  Shadow(c, body);
  c.FillOutlined(body, VerticalGradient(Rgb(0xffc15e), 14, Rgb(0xf0541e), 36), Rgb(0x8a3500), 1.2f);
  // Insets the body ellipse by 1.2, the rim width used for the body, so the belly and scale
  // highlights never paint over the outline.
  const Shape inside = Grow(Ellipse(20, 25, 14.5f, 10.5f), -1.2f);
  c.Fill(Intersect(inside, Ellipse(21, 30, 11, 5)), Rgb(0xfff3e0, 0.55f));
  // Each arc's centre is 14 units left of x and its radius is 14, so the arc bulges right and its
  // outermost point lies at x.
  for (float x : {21.0f, 27.0f})
    c.Fill(Intersect(inside, Arc(x - 14, 25, 14, 2.2f, -40, 40)), Rgb(0xffffff, 0.75f));
  // These four fills make the eye white, the pupil, its highlight and the mouth, in that order.
  c.FillOutlined(Circle(12, 22, 3.4f), Solid(Rgb(0xffffff)), Rgb(0x4a2000), 0.8f);
  c.Fill(Circle(11.3f, 22.2f, 1.7f), Rgb(0x111111));
  c.Fill(Circle(10.8f, 21.5f, 0.6f), Rgb(0xffffff));
  c.Fill(Segment({6.5f, 27.5f}, {9.5f, 28}, 1.1f), Rgb(0x5a2200));
  return Finish(c);
}

Pixels DrawGlobe(int size) {
  Canvas c(size, size, kGrid);
  const Shape globe = Circle(15, 15, 13);
  Shadow(c, globe);
  c.FillOutlined(globe, RadialGradient(Rgb(0x8fdcff), Rgb(0x1456b0), 11, 10, 18), Rgb(0x0a3575));
  const Shape land =
      Union({Ellipse(10, 11, 5.5f, 4), Ellipse(17.5f, 20, 4, 5.5f), Ellipse(21, 9, 3.5f, 2.5f)});
  // The land and the meridian ring are clipped to radius 12, one unit less than the globe's, which
  // leaves the 1-unit rim clear.
  c.Fill(Intersect(land, Circle(15, 15, 12)), VerticalGradient(Rgb(0x8bd67a), 4, Rgb(0x2e7d32), 26));
  c.Fill(Intersect(Subtract(Ellipse(15, 15, 6, 12.3f), Ellipse(15, 15, 5.1f, 11.4f)), Circle(15, 15, 12)),
         Rgb(0xffffff, 0.35f));
  c.Fill(Intersect(Segment({2, 15}, {28, 15}, 0.9f), Circle(15, 15, 12)), Rgb(0xffffff, 0.35f));
  // The bubble sits in the lower right, drawn after the globe, so it overlaps the globe. The globe
  // is centred at 15 rather than 16, which leaves it more room there.
  const Shape bubble =
      Union({Box(16.5f, 16.5f, 31.5f, 28, 3), Polygon({{19, 26.5f}, {17.5f, 31.5f}, {24.5f, 26.5f}})});
  Shadow(c, bubble);
  c.FillOutlined(bubble, VerticalGradient(Rgb(0xffd166), 17, Rgb(0xf08c00), 28), Rgb(0x8f4600));
  const Color white = Rgb(0xffffff);
  c.Fill(Union({Segment({20.5f, 26}, {24, 19}, 2.1f), Segment({24, 19}, {27.5f, 26}, 2.1f),
                Segment({21.9f, 23.5f}, {26.1f, 23.5f}, 1.7f)}),
         white);
  return Finish(c);
}

namespace {

Pixels Marker(const std::vector<const char*>& art, std::vector<std::pair<char, Color>> palette) {
  // The canvas is 13 pixels wide and shows 13 design units, so one unit is one pixel. The palette
  // is taken by value, so adding '.' for the key colour changes only this copy.
  Canvas c(13, 9, 13);
  palette.push_back({'.', Rgb(kMarkerKeyColour)});
  c.PutPixels(art, palette);
  return Finish(c);
}

}  // namespace

// One string per pixel row keeps the pictures readable.
// clang-format off
Pixels DrawArrowsMarker() {
  // Each picture is nine rows of thirteen characters, matching the canvas; every '.' becomes the
  // key colour.
  return Marker({"........G....",
                 "........GG...",
                 ".GGGGGGGGGG..",
                 "........GG...",
                 "....B...G....",
                 "...BB........",
                 "..BBBBBBBBBB.",
                 "...BB........",
                 "....B........"},
                {{'G', Rgb(0x2e8b3a)}, {'B', Rgb(0x1565c0)}});
}

Pixels DrawIncomingMarker() {
  return Marker({".............",
                 ".D....O......",
                 ".D...OO......",
                 ".D..OOOOOOOO.",
                 ".D.OOOOOOOOO.",
                 ".D..OOOOOOOO.",
                 ".D...OO......",
                 ".D....O......",
                 "............."},
                {{'D', Rgb(0x37474f)}, {'O', Rgb(0xef6c00)}});
}

Pixels DrawOnMarker() {
  return Marker({"....KKKKK....",
                 "...KGGGGGK...",
                 "..KGGGGGGWK..",
                 "..KGWGGGWWK..",
                 "..KGWWGWWGK..",
                 "..KGGWWWGGK..",
                 "..KGGGWGGGK..",
                 "...KGGGGGK...",
                 "....KKKKK...."},
                {{'K', Rgb(0x1b5e20)}, {'G', Rgb(0x43a047)}, {'W', Rgb(0xffffff)}});
}

Pixels DrawOriginalMarker() {
  return Marker({"..KKKKKK.....",
                 "..KWWWWKK....",
                 "..KWLLWWKK...",
                 "..KWWWWWWK...",
                 "..KWLLLLWK...",
                 "..KWWWWWWK...",
                 "..KWLLLLWK...",
                 "..KWWWWWWK...",
                 "..KKKKKKKK..."},
                {{'K', Rgb(0x455a64)}, {'W', Rgb(0xffffff)}, {'L', Rgb(0x90a4ae)}});
}
// clang-format on

}  // namespace images
