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
//                   "forwardUnused": false, "elasticity": 0.1, "deceleration": 0.135,
//                   "sensitivity": 1, "horizontalScrollbar": "path", "verticalScrollbar": "path",
//                   "scrollbarVisibility": "permanent" | "autoHide" | "autoHideAndExpandViewport",
//                   "scrollbarSpacing": 0 },
//       "scrollbar": { "direction": "horizontal" | "vertical", "value": 0, "size": 0.2,
//                      "interactable": true },             // moves its child "Handle"
//       "dropdown": { "options": ["text", {"key": "..."}, {"text": "...", "spriteName": "..."}],
//                     "value": 0, "itemHeight": 32, "maxListHeight": 240, "fontSize": 16 },
//                                                          // caption: child "Label" (and "Image")
//       "tooltip": { "text": "...", "key": "...", "delay": 0.5, "size": 14 },
//       "style": "Title",                 // the theme's style under the node's own values
//       "behaviours": ["UIMessageBox"],
//       "children": [ ... ] },
//     "templates": { "Row": { ...a node... } } }        // rows the screen's code adds
//
// An image's "spriteName" is a sprite by name (`ScreenOptions::sprites`, the atlases),
// "sprite" a picture file. A style (ui/Theme.json: {"styles": {"Title": {"text": {...}}}})
// gives a node the values it does not set itself, widget kind by widget kind.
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

#include "codec/Json.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

namespace Kelvarin::Engine::Ui {

struct Sprite;

// The styles layouts name, read from a theme file ({"styles": {"Name": {...}}}).
struct Theme {
  Codec::JsonValue styles = Codec::JsonValue::MakeObject();
  // nullptr when there is no such style.
  const Codec::JsonValue* Style(std::string_view name) const { return styles.Find(name); }
};
// "ui/Theme.json" of the assets folder; null, with the reason in `error`, when it is
// missing or not a theme.
std::shared_ptr<const Theme> LoadTheme(const Assets& assets, std::string* error = nullptr);

struct ScreenOptions {
  // Where sprites are read; none: descriptions naming sprites are refused.
  const Assets* assets = nullptr;
  // The text of a translation key ("key" in a text), or nothing when the table has
  // none; unset: descriptions naming keys are refused.
  std::function<std::optional<std::string>(std::string_view)> translate;
  // Sprites by name ("spriteName"); unset: descriptions naming sprites so are refused.
  std::function<std::optional<Sprite>(std::string_view)> sprites;
  // The styles nodes name; none: descriptions naming styles are refused.
  std::shared_ptr<const Theme> theme;
  // Behaviours by the names that descriptions use.
  std::map<std::string, std::function<void(Object&)>, std::less<>> behaviours;

  template <class T>
  void RegisterBehaviour(std::string name) {
    behaviours[std::move(name)] = [](Object& o) { o.AddComponent<T>(); };
  }
};

// The row templates of a built screen, kept on its root: checked with the rest of the
// description, built by the screen's code as often as it has rows to show.
class ScreenTemplates : public Component {
 public:
  struct Impl;
  bool Has(std::string_view name) const;
  // A new copy of the template `name` as the last child of `parent`; an empty handle
  // when there is no such template.
  ObjectHandle Instantiate(std::string_view name, Object& parent) const;
  void Set(std::shared_ptr<const Impl> impl) { impl_ = std::move(impl); }

 private:
  std::shared_ptr<const Impl> impl_;
};

// Builds the described tree under `parent` (a root when null). An empty handle, with
// the reason in `error`, when the description is not valid.
ObjectHandle BuildScreen(Engine& engine, std::string_view json, const ScreenOptions& options,
                         Object* parent = nullptr, std::string* error = nullptr);
// The description "ui/<name>.json" of the assets folder.
ObjectHandle LoadScreen(Engine& engine, const Assets& assets, std::string_view name,
                        const ScreenOptions& options, Object* parent = nullptr, std::string* error = nullptr);

}  // namespace Kelvarin::Engine::Ui
