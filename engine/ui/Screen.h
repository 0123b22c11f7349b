#pragma once

// Screens described as data: a JSON layout description (under data/ui/) built into a
// widget tree, so that a screen is its description plus the behaviours that it names.
//
//   { "canvas": { "sortingOrder": 3 },           // optional: the root becomes a canvas
//     "root": {
//       "name": "MessageBox", "active": true,
//       "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//       "position": [0, 0], "size": [0, 0], "stretch": true,
//       "image": { "color": "#00000080", "sprite": "Textures/Panel", "fill": 0.5,
//                  "fillMethod": "horizontal", "fillOrigin": 0, "raycastTarget": true },
//       "text": { "text": "...", "key": "translation key", "size": 18, "color": "#ffffff",
//                 "alignment": "MiddleCenter", "wrap": true, "richText": true },
//       "button": { "interactable": true },
//       "layout": { "kind": "vertical" | "horizontal" | "grid", "padding": [l, r, t, b],
//                   "spacing": 4 (grid: [x, y]), "alignment": "UpperLeft",
//                   "controlWidth": true, "controlHeight": true,
//                   "expandWidth": true, "expandHeight": true,
//                   "cellSize": [w, h], "columns": n, "rows": n },
//       "fitter": { "horizontal": "none" | "min" | "preferred", "vertical": ... },
//       "element": { "minWidth": .., "preferredWidth": .., "flexibleWidth": ..,
//                    "minHeight": .., "preferredHeight": .., "flexibleHeight": ..,
//                    "ignoreLayout": false },
//       "mask": {}, "toggle": { "isOn": false, "interactable": true },
//       "slider": { "min": 0, "max": 1, "value": 0, "wholeNumbers": false, "vertical": false },
//       "input": { "limit": 0, "password": false, "multiLine": false },   // shows in its child "Text"
//       "scroll": { "content": "Viewport/Content", "horizontal": true, "vertical": true,
//                   "movement": "elastic" | "clamped" | "unrestricted", "inertia": true,
//                   "forwardUnused": false },
//       "behaviours": ["UIMessageBox"],
//       "children": [ ... ] } }
//
// Each widget kind has its reader, by its key (Screen.cpp's table). Every value is
// checked before anything is built; a description with an unknown key,
// a value of the wrong kind or a number out of range builds nothing and says where.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Assets.h"
#include "engine/Handle.h"
#include "engine/Object.h"

namespace Kelvarin::Engine::Ui {

struct ScreenOptions {
  // Where sprites are read; none: descriptions naming sprites are refused.
  const Assets* assets = nullptr;
  // The text of a translation key ("key" in a text), or nothing when the table has
  // none; unset: descriptions naming keys are refused.
  std::function<std::optional<std::string>(std::string_view)> translate;
  // Behaviours by the names that descriptions use.
  std::map<std::string, std::function<void(Object&)>, std::less<>> behaviours;

  template <class T>
  void RegisterBehaviour(std::string name) {
    behaviours[std::move(name)] = [](Object& o) { o.AddComponent<T>(); };
  }
};

// Builds the described tree under `parent` (a root when null). An empty handle, with
// the reason in `error`, when the description is not valid.
ObjectHandle BuildScreen(Engine& engine, std::string_view json, const ScreenOptions& options,
                         Object* parent = nullptr, std::string* error = nullptr);
// The description "ui/<name>.json" of the assets folder.
ObjectHandle LoadScreen(Engine& engine, const Assets& assets, std::string_view name,
                        const ScreenOptions& options, Object* parent = nullptr, std::string* error = nullptr);

}  // namespace Kelvarin::Engine::Ui
