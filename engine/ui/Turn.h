#pragma once

// An interface element's own local rotation and scale (its object's transform) turn and
// scale it about its pivot where it is drawn and where pointers hit it, its children with
// it; the layout never sees them. Set them on the transform, then call TurnChanged, as
// every other change of an element tells its canvas: an element whose transform stays
// as it was costs nothing.

#include "engine/Math.h"

namespace Kelvarin::Engine::Ui {

class RectTransform;

// The element's local rotation or scale was set: its canvas draws and hits it anew.
void TurnChanged(const RectTransform& r);

// The element's own turn as a matrix in canvas space, about its pivot; false (and `out`
// untouched) when it is neither rotated nor scaled.
bool LocalTurn(const RectTransform& r, Mat4& out);
// The turns of the element and its ancestors below the root canvas, composed: where a
// point of its GetRect() is drawn. False when none of them is turned.
bool CanvasTurn(const RectTransform& r, Mat4& out);
// Where a point that the turn `m` draws at `p` lay before it; a turn about x or y is
// seen flattened onto the canvas. False when `m` squashes the canvas to a line.
bool Unturn(const Mat4& m, Vec2 p, Vec2& out);

}  // namespace Kelvarin::Engine::Ui
