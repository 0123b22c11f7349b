/*
 * Turns JSON descriptions into trees of interface objects in two stages. Reading checks the root
 * and the templates and records what to do as closures in a tree of Steps; only then are objects
 * created and the closures run. A mistake in the description therefore throws Invalid before the
 * engine is touched, and the entry points turn it into an error text and an empty result.
 * Templates keep their Steps on the root object and can be built again later. Themes are read
 * separately, and their styles are merged into a node before it is checked.
 */
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "codec/Json.h"
#include "engine/Engine.h"
#include "engine/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Tooltip.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Kelvarin::Engine::Ui {

namespace {

// 1,048,576 bytes, tested before parsing for themes and screens alike, and given to the parser as
// well.
constexpr std::size_t kMaxBytes = 1 << 20;
// ReadNode and Build call themselves for each level of children, so the nesting the parser lets
// through decides how deep they recurse.
constexpr std::size_t kMaxDepth = 64;

using Value = Codec::JsonValue;

// Thrown for a mistake in a description or theme. LoadTheme and BuildScreen catch it, so code that
// calls the readers from elsewhere must catch it too.
struct Invalid : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- checked access, with the path of each value for messages ----

class Obj {
 public:
  // Only a pointer to the value is kept, so the parsed document must outlive this view. Build
  // steps therefore capture the values they read, not the Obj.
  Obj(const Value& v, std::string path) : m_(&v), path_(std::move(path)) {
    if (!v.IsObject()) throw Invalid(path_ + ": an object expected");
  }
  // Refuses keys that are not in `known`: a misspelt key would silently do nothing.
  void Only(std::initializer_list<std::string_view> known) const {
    for (std::size_t i = 0; i < m_->Size(); ++i) {
      const std::string& k = m_->KeyAt(i);
      bool ok = false;
      for (std::string_view n : known) ok = ok || k == n;
      if (!ok) throw Invalid(path_ + ": unknown key '" + k + "'");
    }
  }
  const Value* Find(std::string_view key) const { return m_->Find(key); }
  std::string Path(std::string_view key) const { return path_ + "." + std::string(key); }
  const Value& Entries() const { return *m_; }
  const std::string& PathOf() const { return path_; }

  // Falls back only when the key is absent; a value of the wrong type is an error. The other
  // readers below do the same.
  bool Bool(std::string_view key, bool fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (v->IsBool()) return v->AsBool();
    throw Invalid(Path(key) + ": true or false expected");
  }
  // The fallback is returned as it is, without the range check.
  float Number(std::string_view key, float fallback, double lo = -1e6, double hi = 1e6) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    return Checked(*v, Path(key), lo, hi);
  }
  // The value passes through a float, which holds whole numbers exactly up to 16,777,216; the
  // limits used in this code stay well below that. 14.0 is accepted as 14, and 2.5 is refused.
  int Int(std::string_view key, int fallback, int lo, int hi) const {
    float f = Number(key, static_cast<float>(fallback), lo, hi);
    if (f != std::floor(f)) throw Invalid(Path(key) + ": a whole number expected");
    return static_cast<int>(f);
  }
  std::string Text(std::string_view key, std::string fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (v->IsString()) return v->AsString();
    throw Invalid(Path(key) + ": text expected");
  }
  Vec2 Pair(std::string_view key, Vec2 fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (!v->IsArray() || v->Size() != 2) throw Invalid(Path(key) + ": two numbers expected");
    return {Checked(v->At(0), Path(key), -1e6, 1e6), Checked(v->At(1), Path(key), -1e6, 1e6)};
  }
  // Both limits are inclusive. The check is made on the double, before narrowing to float could
  // round a value across a limit.
  static float Checked(const Value& v, const std::string& path, double lo, double hi) {
    if (!v.IsNumber()) throw Invalid(path + ": a number expected");
    double d = v.AsDouble();
    if (!std::isfinite(d) || d < lo || d > hi) throw Invalid(path + ": out of range");
    return static_cast<float>(d);
  }

 private:
  const Value* m_;
  std::string path_;
};

Color ParseColorValue(const Obj& o, std::string_view key, Color fallback) {
  // An empty text counts as no colour given, just like a missing key.
  std::string s = o.Text(key, "");
  if (s.empty()) return fallback;
  // The rich-text parser knows colour texts; a tag around nothing is enough to ask it.
  RichText r = ParseRichText("<color=" + s + ">x</color>");
  if (r.spans.empty()) throw Invalid(o.Path(key) + ": a colour (#rrggbb, #rrggbbaa or a name) expected");
  return r.spans.front().color;
}

TextAnchor ParseAnchor(const Obj& o, std::string_view key, TextAnchor fallback) {
  // The position in this list is cast straight to TextAnchor, so the order must match the enum:
  // "MiddleCenter" is at index 4, as TextAnchor::MiddleCenter is.
  static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  std::string s = o.Text(key, "");
  if (s.empty()) return fallback;
  for (int i = 0; i < 9; ++i)
    if (s == names[i]) return static_cast<TextAnchor>(i);
  throw Invalid(o.Path(key) + ": unknown alignment '" + s + "'");
}

FitMode ParseFit(const Obj& o, std::string_view key) {
  std::string s = o.Text(key, "none");
  if (s == "none") return FitMode::Unconstrained;
  if (s == "min") return FitMode::MinSize;
  if (s == "preferred") return FitMode::PreferredSize;
  throw Invalid(o.Path(key) + ": none, min or preferred expected");
}

// A text given as "text", or by translation key as "key".
std::string TextOrKey(const Obj& t, const ScreenOptions& options, std::string fallback = "") {
  // A non-empty key wins over "text" when both are given. A key that has no translation stops the
  // reading, so the screen is not built with a blank in its place.
  std::string text = t.Text("text", std::move(fallback));
  if (std::string key = t.Text("key", ""); !key.empty()) {
    if (!options.translate) throw Invalid(t.Path("key") + ": no translations to look '" + key + "' up in");
    std::optional<std::string> found = options.translate(key);
    if (!found) throw Invalid(t.Path("key") + ": no text for the key '" + key + "'");
    text = std::move(*found);
  }
  return text;
}

// No name gives an empty sprite, which callers recognise by its missing texture. A sprite that is
// found but has no texture is reported like an unknown one, so the two cases stay apart.
Sprite NamedSprite(const Obj& o, std::string_view key, const ScreenOptions& options) {
  std::string name = o.Text(key, "");
  if (name.empty()) return {};
  if (!options.sprites) throw Invalid(o.Path(key) + ": no sprites to look '" + name + "' up in");
  std::optional<Sprite> found = options.sprites(name);
  if (!found || !found->texture) throw Invalid(o.Path(key) + ": no sprite '" + name + "'");
  return *found;
}

// The object at `path` ("A/B": children by name) below `root`, or nullptr.
Object* ChildAt(Object& root, std::string_view path) {
  // For "Viewport/Content" the first round finds "Viewport" and leaves "Content" for the second.
  // An empty path gives the root itself, "A//B" fails on the empty name in the middle, and "A/"
  // gives the same child as "A".
  Object* at = &root;
  while (at && !path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    at = name.empty() ? nullptr : at->FindChild(name);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

// ---- the description, checked, then built ----

constexpr std::size_t kMaxNodes = 10000;

// A recipe for one element and those below it. The closures hold copies of what they need, so it
// outlives the JSON it was read from and can be run more than once, as templates do.
struct Steps {
  std::vector<std::function<void(Object&)>> apply;
  std::vector<std::function<void(Object&)>> behaviours;  // after the children: they look them up
  std::string name;
  bool active = true;
  std::vector<Steps> children;
};


// One reader per widget kind, by the key that describes it in a node, applied in this
// order; a new kind of widget adds its reader here.
using KindReader = void (*)(const Obj& o, const Value* v, const ScreenOptions& options, Steps& s);
// Declared ahead of its definition because ReadNode uses the table while several of the readers it
// lists are defined further down.
const std::vector<std::pair<std::string_view, KindReader>>& Readers();

void ReadImage([[maybe_unused]] const Obj& o, const Value* iv, [[maybe_unused]] const ScreenOptions& options,
              Steps& s) {
    Obj i(*iv, o.Path("image"));
    i.Only({"color", "sprite", "spriteName", "sliced", "fill", "fillMethod", "fillOrigin", "raycastTarget"});
    Color color = ParseColorValue(i, "color", Color::White());
    std::string spritePath = i.Text("sprite", "");
    // The two keys name a sprite in different ways, by image file or by lookup, so giving both is
    // refused instead of one silently winning.
    if (!spritePath.empty() && i.Find("spriteName")) throw Invalid(i.PathOf() + ": sprite or spriteName, not both");
    Sprite sprite = NamedSprite(i, "spriteName", options);
    if (!spritePath.empty()) {
      if (!options.assets) throw Invalid(i.Path("sprite") + ": no assets to read it from");
      // The texture is loaded while reading, so a missing image fails before any object exists.
      // The closure shares ownership of it, and each instance built from a template uses the same
      // texture.
      std::shared_ptr<Texture> texture = LoadTexture(*options.assets, spritePath);
      if (!texture) throw Invalid(i.Path("sprite") + ": no image '" + spritePath + "'");
      sprite = Sprite::Of(std::move(texture));
    }
    bool sliced = i.Bool("sliced", false);
    if (sliced && i.Find("fill")) throw Invalid(i.PathOf() + ": sliced or filled, not both");
    // The presence of "fill" makes the image a filled one, even with a value of 1. That is why it
    // cannot be combined with "sliced", which asks for another image type.
    bool filled = i.Find("fill") != nullptr;
    float fill = i.Number("fill", 1, 0, 1);
    std::string method = i.Text("fillMethod", "horizontal");
    if (method != "horizontal" && method != "vertical") throw Invalid(i.Path("fillMethod") + ": horizontal or vertical expected");
    int origin = i.Int("fillOrigin", 0, 0, 1);
    bool raycast = i.Bool("raycastTarget", true);
    s.apply.push_back([=](Object& obj) {
      Image& img = obj.AddComponent<Image>();
      img.SetColor(color);
      if (sprite.texture) img.SetSprite(sprite);
      img.SetType(filled ? ImageType::Filled : sliced ? ImageType::Sliced : ImageType::Simple);
      img.SetFillAmount(fill);
      img.SetFillMethod(method == "vertical" ? FillMethod::Vertical : FillMethod::Horizontal);
      img.SetFillOrigin(origin);
      img.SetRaycastTarget(raycast);
    });
}

void ReadText([[maybe_unused]] const Obj& o, const Value* tv, [[maybe_unused]] const ScreenOptions& options,
              Steps& s) {
    Obj t(*tv, o.Path("text"));
    t.Only({"text", "key", "size", "color", "alignment", "wrap", "richText", "lineSpacing", "raycastTarget"});
    std::string text = TextOrKey(t, options);
    int fontSize = t.Int("size", 14, Font::kMinSize, Font::kMaxSize);
    Color color = ParseColorValue(t, "color", Color::White());
    TextAnchor alignment = ParseAnchor(t, "alignment", TextAnchor::UpperLeft);
    // raycastTarget is off by default here, while an image has it on.
    bool wrap = t.Bool("wrap", true), rich = t.Bool("richText", true), raycast = t.Bool("raycastTarget", false);
    float spacing = t.Number("lineSpacing", 1, 0, 100);
    s.apply.push_back([=](Object& obj) {
      Text& x = obj.AddComponent<Text>();
      x.SetText(text);
      x.SetFontSize(fontSize);
      x.SetColor(color);
      x.SetAlignment(alignment);
      x.SetWrap(wrap);
      x.SetRichText(rich);
      x.SetLineSpacing(spacing);
      x.SetRaycastTarget(raycast);
    });
}

void ReadButton([[maybe_unused]] const Obj& o, const Value* bv, [[maybe_unused]] const ScreenOptions& options,
              Steps& s) {
    Obj b(*bv, o.Path("button"));
    b.Only({"interactable"});
    bool interactable = b.Bool("interactable", true);
    s.apply.push_back([=](Object& obj) { obj.AddComponent<Button>().SetInteractable(interactable); });
}

void ReadLayout([[maybe_unused]] const Obj& o, const Value* lv, [[maybe_unused]] const ScreenOptions& options,
              Steps& s) {
    Obj l(*lv, o.Path("layout"));
    // This first check accepts the keys of every kind, so that a misspelt key is reported even
    // when the kind is wrong as well. Each branch then narrows the list to its own keys:
    // "cellSize" in a column is refused there.
    l.Only({"kind", "padding", "spacing", "alignment", "controlWidth", "controlHeight", "expandWidth",
            "expandHeight", "cellSize", "columns", "rows"});
    std::string kind = l.Text("kind", "");
    Padding padding;
    if (const Value* pv = l.Find("padding")) {
      if (!pv->IsArray() || pv->Size() != 4)
        throw Invalid(l.Path("padding") + ": four numbers (left, right, top, bottom) expected");
      // The order is left, right, top, bottom, as in Padding's fields. Unlike positions, padding
      // may not be negative.
      padding = {Obj::Checked(pv->At(0), l.Path("padding"), 0, 1e6), Obj::Checked(pv->At(1), l.Path("padding"), 0, 1e6),
                 Obj::Checked(pv->At(2), l.Path("padding"), 0, 1e6), Obj::Checked(pv->At(3), l.Path("padding"), 0, 1e6)};
    }
    TextAnchor alignment = ParseAnchor(l, "alignment", TextAnchor::UpperLeft);
    if (kind == "vertical" || kind == "horizontal") {
      l.Only({"kind", "padding", "spacing", "alignment", "controlWidth", "controlHeight", "expandWidth", "expandHeight"});
      float spacing = l.Number("spacing", 0);
      bool cw = l.Bool("controlWidth", true), ch = l.Bool("controlHeight", true);
      bool ew = l.Bool("expandWidth", true), eh = l.Bool("expandHeight", true);
      bool vertical = kind == "vertical";
      s.apply.push_back([=](Object& obj) {
        // The cast gives both branches a common type; the two group classes are siblings, and the
        // conditional would not compile without it.
        HorizontalOrVerticalLayoutGroup& g = vertical ? static_cast<HorizontalOrVerticalLayoutGroup&>(obj.AddComponent<VerticalLayoutGroup>())
                                                      : obj.AddComponent<HorizontalLayoutGroup>();
        g.SetPadding(padding);
        g.SetChildAlignment(alignment);
        g.SetSpacing(spacing);
        g.SetChildControlWidth(cw);
        g.SetChildControlHeight(ch);
        g.SetChildForceExpandWidth(ew);
        g.SetChildForceExpandHeight(eh);
      });
    } else if (kind == "grid") {
      l.Only({"kind", "padding", "spacing", "alignment", "cellSize", "columns", "rows"});
      Vec2 cell = l.Pair("cellSize", {100, 100});
      // A grid takes its spacing as a pair, one number per axis, where a row or column takes a
      // single number.
      Vec2 spacing = l.Pair("spacing", {});
      // Pair accepts zero and negative numbers, so the cell size needs a check of its own.
      if (cell.x <= 0 || cell.y <= 0) throw Invalid(l.Path("cellSize") + ": sizes above 0 expected");
      // Zero stands for not given. With neither count the group keeps its Flexible constraint, and
      // the tests in the step below keep a 0 away from SetConstraint, which wants at least 1.
      int columns = l.Int("columns", 0, 0, 10000), rows = l.Int("rows", 0, 0, 10000);
      if (columns && rows) throw Invalid(l.PathOf() + ": columns or rows, not both");
      s.apply.push_back([=](Object& obj) {
        GridLayoutGroup& g = obj.AddComponent<GridLayoutGroup>();
        g.SetPadding(padding);
        g.SetChildAlignment(alignment);
        g.SetCellSize(cell);
        g.SetSpacing(spacing);
        if (columns) g.SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, columns);
        if (rows) g.SetConstraint(GridLayoutGroup::Constraint::FixedRowCount, rows);
      });
    } else {
      throw Invalid(l.Path("kind") + ": vertical, horizontal or grid expected");
    }
}

void ReadFitter([[maybe_unused]] const Obj& o, const Value* fv, [[maybe_unused]] const ScreenOptions& options,
              Steps& s) {
    Obj f(*fv, o.Path("fitter"));
    f.Only({"horizontal", "vertical"});
    // A missing direction reads as "none", so a fitter with one key leaves the other axis
    // unconstrained.
    FitMode h = ParseFit(f, "horizontal"), vfit = ParseFit(f, "vertical");
    s.apply.push_back([=](Object& obj) {
      auto& fitter = obj.AddComponent<ContentSizeFitter>();
      fitter.SetHorizontalFit(h);
      fitter.SetVerticalFit(vfit);
    });
}

void ReadElement([[maybe_unused]] const Obj& o, const Value* ev, [[maybe_unused]] const ScreenOptions& options,
              Steps& s) {
    Obj e(*ev, o.Path("element"));
    e.Only({"minWidth", "preferredWidth", "flexibleWidth", "minHeight", "preferredHeight", "flexibleHeight", "ignoreLayout"});
    // A LayoutSource reports a negative size when it has no opinion, so -1 is both the default and
    // the lowest value allowed. Writing -1 in a description is the same as leaving the key out.
    float mw = e.Number("minWidth", -1, -1), pw = e.Number("preferredWidth", -1, -1), fw = e.Number("flexibleWidth", -1, -1);
    float mh = e.Number("minHeight", -1, -1), ph = e.Number("preferredHeight", -1, -1), fh = e.Number("flexibleHeight", -1, -1);
    bool ignore = e.Bool("ignoreLayout", false);
    s.apply.push_back([=](Object& obj) {
      auto& le = obj.AddComponent<LayoutElement>();
      le.SetMinWidth(mw), le.SetPreferredWidth(pw), le.SetFlexibleWidth(fw);
      le.SetMinHeight(mh), le.SetPreferredHeight(ph), le.SetFlexibleHeight(fh);
      le.SetIgnoreLayout(ignore);
    });
}

// The node with its style's values under its own: a widget kind both give is merged key
// by key, the node's keys first.
Value WithStyle(const Value& node, const Value& style) {
  // With {"text": {"size": 20}} in the node and {"text": {"size": 14, "color": "red"}} in the
  // style, the result is size 20 in red. The merge goes one level deep: an array such as a padding
  // is taken whole from the node.
  Value out = Value::MakeObject();
  for (std::size_t i = 0; i < node.Size(); ++i) {
    const std::string& k = node.KeyAt(i);
    // Leaving "style" out of the result is what ends the second ReadNode call; kept, it would look
    // the same style up again without end.
    if (k == "style") continue;
    const Value& mine = node.At(i);
    const Value* theirs = style.Find(k);
    // When either side is not an object there is nothing to merge, and the node's value stands
    // alone.
    if (!mine.IsObject() || !theirs || !theirs->IsObject()) {
      out.Add(k, mine);
      continue;
    }
    Value merged = mine;
    for (std::size_t j = 0; j < theirs->Size(); ++j)
      if (!mine.Find(theirs->KeyAt(j))) merged.Add(theirs->KeyAt(j), theirs->At(j));
    out.Add(k, std::move(merged));
  }
  for (std::size_t j = 0; j < style.Size(); ++j)
    if (!node.Find(style.KeyAt(j))) out.Add(style.KeyAt(j), style.At(j));
  return out;
}

Steps ReadNode(const Value& v, const std::string& path, const ScreenOptions& options, std::size_t& count) {
  // BuildScreen passes one counter through the root and its templates, so the limit holds for the
  // whole description and not for each tree.
  if (++count > kMaxNodes) throw Invalid(path + ": too many elements");
  Obj o(v, path);
  if (const Value* sv = o.Find("style")) {
    if (!sv->IsString()) throw Invalid(o.Path("style") + ": the name of a style expected");
    if (!options.theme) throw Invalid(o.Path("style") + ": no theme to look '" + sv->AsString() + "' up in");
    const Value* style = options.theme->Style(sv->AsString());
    if (!style || !style->IsObject()) throw Invalid(o.Path("style") + ": no style '" + sv->AsString() + "'");
    // One style per node: a style's own "style" would be dropped unread, so say so.
    if (style->Find("style")) throw Invalid(o.Path("style") + ": the style '" + sv->AsString() + "' names a style");
    // The merged node goes through this function a second time and is counted there, so the first
    // count is taken back. The temporary value lives until that call returns, which is long enough
    // because the Steps keep copies.
    --count;
    return ReadNode(WithStyle(v, *style), path, options, count);
  }
  // The accepted keys are the base ones plus the names in Readers. Keys that came from a style are
  // checked here as well, so an unknown widget kind in a theme is reported at the node that uses
  // it.
  for (std::size_t i = 0; i < o.Entries().Size(); ++i) {
    const std::string& k = o.Entries().KeyAt(i);
    static constexpr std::string_view base[] = {"name", "active", "anchorMin", "anchorMax", "pivot", "position",
                                                "size", "stretch", "behaviours", "children"};
    bool known = std::find(std::begin(base), std::end(base), k) != std::end(base);
    for (const auto& [kind, reader] : Readers()) known = known || kind == k;
    if (!known) throw Invalid(path + ": unknown key '" + k + "'");
  }
  Steps s;
  s.name = o.Text("name", "Element");
  s.active = o.Bool("active", true);
  bool stretch = o.Bool("stretch", false);
  // "stretch" only changes the defaults: anchors at the parent's corners and a size delta of zero.
  // An explicit key still wins, so stretch with "anchorMax": [1, 0.5] fills the lower half of the
  // parent.
  Vec2 amin = o.Pair("anchorMin", stretch ? Vec2{0, 0} : Vec2{0.5f, 0.5f});
  Vec2 amax = o.Pair("anchorMax", stretch ? Vec2{1, 1} : Vec2{0.5f, 0.5f});
  Vec2 pivot = o.Pair("pivot", {0.5f, 0.5f});
  Vec2 pos = o.Pair("position", {});
  Vec2 size = o.Pair("size", stretch ? Vec2{} : Vec2{100, 100});
  // This step goes in before those of the widgets, so that the rectangle becomes the object's
  // first component, where RectOf looks first.
  s.apply.push_back([=](Object& obj) {
    RectTransform& r = RequireRect(obj);
    r.SetAnchors(amin, amax);
    r.SetPivot(pivot);
    r.SetAnchoredPosition(pos);
    r.SetSizeDelta(size);
  });
  // The table's order decides the order of the steps, whatever the order of the keys in the JSON.
  for (const auto& [kind, reader] : Readers())
    if (const Value* v = o.Find(kind)) reader(o, v, options, s);
  if (const Value* bv = o.Find("behaviours")) {
    if (!bv->IsArray()) throw Invalid(o.Path("behaviours") + ": a list of names expected");
    for (std::size_t k = 0; k < bv->Size(); ++k) {
      const Value& n = bv->At(k);
      if (!n.IsString()) throw Invalid(o.Path("behaviours") + ": a list of names expected");
      // Names are resolved while reading, so an unknown one fails before anything is built. The
      // function is copied into the Steps and does not depend on the options later.
      auto it = options.behaviours.find(n.AsString());
      if (it == options.behaviours.end())
        throw Invalid(o.Path("behaviours") + ": unknown behaviour '" + n.AsString() + "'");
      // The widget readers have already added their own late steps, so a named behaviour runs once
      // this element's widgets are connected to their children.
      s.behaviours.push_back(it->second);
    }
  }
  if (const Value* cv = o.Find("children")) {
    // The index goes into the path, so a message can point at "screen.root.children[2]".
    if (!cv->IsArray()) throw Invalid(o.Path("children") + ": a list expected");
    for (std::size_t k = 0; k < cv->Size(); ++k)
      s.children.push_back(ReadNode(cv->At(k), o.Path("children") + "[" + std::to_string(k) + "]", options, count));
  }
  return s;
}


void ReadMask(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
  // The empty list refuses any key: a mask has no settings and is written as an empty object.
  Obj(*v, o.Path("mask")).Only({});
  s.apply.push_back([](Object& obj) { obj.AddComponent<Mask>(); });
}

void ReadToggle(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
  Obj t(*v, o.Path("toggle"));
  t.Only({"isOn", "interactable"});
  bool on = t.Bool("isOn", false), interactable = t.Bool("interactable", true);
  s.apply.push_back([=](Object& obj) {
    Toggle& toggle = obj.AddComponent<Toggle>();
    toggle.SetIsOnWithoutNotify(on);
    toggle.SetInteractable(interactable);
  });
}

void ReadSlider(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
  Obj t(*v, o.Path("slider"));
  t.Only({"min", "max", "value", "wholeNumbers", "vertical"});
  // Without a "value" the slider starts at its minimum.
  float min = t.Number("min", 0), max = t.Number("max", 1), value = t.Number("value", min);
  bool whole = t.Bool("wholeNumbers", false), vertical = t.Bool("vertical", false);
  s.apply.push_back([=](Object& obj) {
    Slider& slider = obj.AddComponent<Slider>();
    // The range and the whole-number setting go in first, so that the value is set on a slider
    // that has its final limits.
    slider.SetRange(min, max);
    slider.SetWholeNumbers(whole);
    slider.SetDirection(vertical ? Slider::Direction::BottomToTop : Slider::Direction::LeftToRight);
    slider.SetValueWithoutNotify(value);
  });
}

// The input field shows its text in its child "Text", when there is one.
void ReadInput(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
  Obj t(*v, o.Path("input"));
  t.Only({"limit", "password", "multiLine"});
  int limit = t.Int("limit", 0, 0, 100000);
  bool password = t.Bool("password", false), multi = t.Bool("multiLine", false);
  s.apply.push_back([=](Object& obj) {
    InputField& f = obj.AddComponent<InputField>();
    f.SetCharacterLimit(limit);
    f.SetContentType(password ? InputField::ContentType::Password : InputField::ContentType::Standard);
    f.SetLineType(multi ? InputField::LineType::MultiLine : InputField::LineType::SingleLine);
  });
  // Runs after the children are built, since "Text" does not exist earlier. The InputField is
  // there because the step above added it to the same object. Without such a child the field is
  // left unconnected and nothing is reported.
  s.behaviours.push_back([](Object& obj) {
    if (Object* text = obj.FindChild("Text"))
      if (auto* t = text->GetComponent<Text>()) obj.GetComponent<InputField>()->SetTextComponent(Handle<Text>(t));
  });
}

// The scroll view's content is the child named by "content" ("Viewport/Content"), its
// scrollbars the children named by "horizontalScrollbar" and "verticalScrollbar".
void ReadScroll(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
  Obj t(*v, o.Path("scroll"));
  t.Only({"content", "horizontal", "vertical", "movement", "inertia", "forwardUnused", "elasticity", "deceleration",
          "sensitivity", "horizontalScrollbar", "verticalScrollbar", "scrollbarVisibility", "scrollbarSpacing"});
  // An empty path can be refused now, but whether it leads to a child is known only after the
  // children are built. A wrong path is therefore logged in the late step and does not stop the
  // screen.
  std::string content = t.Text("content", "");
  if (content.empty()) throw Invalid(t.Path("content") + ": the path of the scrolled child expected");
  bool h = t.Bool("horizontal", true), vert = t.Bool("vertical", true), inertia = t.Bool("inertia", true);
  bool forward = t.Bool("forwardUnused", false);
  std::string movement = t.Text("movement", "elastic");
  // An unknown word falls through to Elastic here, but the check that follows throws before the
  // value is used.
  MovementType type = movement == "clamped"        ? MovementType::Clamped
                      : movement == "unrestricted" ? MovementType::Unrestricted
                                                   : MovementType::Elastic;
  if (movement != "elastic" && movement != "clamped" && movement != "unrestricted")
    throw Invalid(t.Path("movement") + ": elastic, clamped or unrestricted expected");
  float elasticity = t.Number("elasticity", 0.1f, 0, 100), deceleration = t.Number("deceleration", 0.135f, 0, 1);
  float sensitivity = t.Number("sensitivity", 1, -1000, 1000);
  std::string bars[2] = {t.Text("horizontalScrollbar", ""), t.Text("verticalScrollbar", "")};
  std::string visibility = t.Text("scrollbarVisibility", "permanent");
  if (visibility != "permanent" && visibility != "autoHide" && visibility != "autoHideAndExpandViewport")
    throw Invalid(t.Path("scrollbarVisibility") + ": permanent, autoHide or autoHideAndExpandViewport expected");
  auto shown = visibility == "autoHide"                    ? ScrollRect::ScrollbarVisibility::AutoHide
               : visibility == "autoHideAndExpandViewport" ? ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport
                                                           : ScrollRect::ScrollbarVisibility::Permanent;
  float spacing = t.Number("scrollbarSpacing", 0, 0, 10000);
  s.apply.push_back([=](Object& obj) {
    ScrollRect& view = obj.AddComponent<ScrollRect>();
    view.SetHorizontal(h), view.SetVertical(vert), view.SetInertia(inertia);
    view.SetMovement(type);
    view.SetForwardUnusedEvents(forward);
    view.SetElasticity(elasticity);
    view.SetDecelerationRate(deceleration);
    view.SetScrollSensitivity(sensitivity);
    // The description has one visibility and one spacing, and both axes receive them.
    view.SetScrollbarVisibility(0, shown);
    view.SetScrollbarVisibility(1, shown);
    view.SetScrollbarSpacing(0, spacing);
    view.SetScrollbarSpacing(1, spacing);
  });
  // By now the children have run their own late steps too, so a scrollbar found here has already
  // been given its handle.
  s.behaviours.push_back([content, bars](Object& obj) {
    ScrollRect& view = *obj.GetComponent<ScrollRect>();
    if (Object* at = ChildAt(obj, content))
      view.SetContent(Handle<RectTransform>(&RequireRect(*at)));
    else
      obj.GetEngine().GetLog().Error("scroll view '" + obj.Name() + "': no content '" + content + "'");
    // Axis 0 is horizontal and 1 vertical, matching the order in `bars`. A name left empty means
    // no scrollbar on that axis; a child that exists but has no Scrollbar component is logged like
    // a missing one, and the other axis is still connected.
    for (int axis = 0; axis < 2; ++axis) {
      if (bars[axis].empty()) continue;
      Object* at = ChildAt(obj, bars[axis]);
      Scrollbar* bar = at ? at->GetComponent<Scrollbar>() : nullptr;
      if (!bar) {
        obj.GetEngine().GetLog().Error("scroll view '" + obj.Name() + "': no scrollbar '" + bars[axis] + "'");
        continue;
      }
      if (axis == 0) view.SetHorizontalScrollbar(Handle<Scrollbar>(bar));
      else view.SetVerticalScrollbar(Handle<Scrollbar>(bar));
    }
  });
}

// The scrollbar moves its child "Handle".
void ReadScrollbar(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
  Obj t(*v, o.Path("scrollbar"));
  t.Only({"direction", "value", "size", "interactable"});
  std::string direction = t.Text("direction", "vertical");
  if (direction != "horizontal" && direction != "vertical")
    throw Invalid(t.Path("direction") + ": horizontal or vertical expected");
  float value = t.Number("value", 0, 0, 1), size = t.Number("size", 0.2f, 0, 1);
  bool interactable = t.Bool("interactable", true);
  s.apply.push_back([=](Object& obj) {
    Scrollbar& bar = obj.AddComponent<Scrollbar>();
    bar.SetDirection(direction == "horizontal" ? Scrollbar::Direction::LeftToRight : Scrollbar::Direction::BottomToTop);
    bar.SetSize(size);
    bar.SetValueWithoutNotify(value);
    bar.SetInteractable(interactable);
  });
  // The handle is a child, so it can be connected only after the children exist. RequireRect gives
  // it a rectangle if it has none, and a scrollbar without a "Handle" child is left as it is.
  s.behaviours.push_back([](Object& obj) {
    if (Object* handle = obj.FindChild("Handle"))
      obj.GetComponent<Scrollbar>()->SetHandleRect(Handle<RectTransform>(&RequireRect(*handle)));
  });
}

// The dropdown shows the chosen option in its child "Label" (and its image in "Image").
void ReadDropdown(const Obj& o, const Value* v, const ScreenOptions& options, Steps& s) {
  Obj t(*v, o.Path("dropdown"));
  t.Only({"options", "value", "itemHeight", "maxListHeight", "fontSize"});
  std::vector<Dropdown::Option> items;
  if (const Value* list = t.Find("options")) {
    if (!list->IsArray()) throw Invalid(t.Path("options") + ": a list expected");
    if (list->Size() > 10000) throw Invalid(t.Path("options") + ": too many options");
    for (std::size_t k = 0; k < list->Size(); ++k) {
      const Value& item = list->At(k);
      std::string path = t.Path("options") + "[" + std::to_string(k) + "]";
      // A plain text is short for an option without a sprite; the object form also allows a
      // translation key and a sprite name.
      if (item.IsString()) {
        items.push_back({item.AsString(), {}});
        continue;
      }
      Obj e(item, path);
      e.Only({"text", "key", "spriteName"});
      items.push_back({TextOrKey(e, options), NamedSprite(e, "spriteName", options)});
    }
  }
  // The value must be the index of an option: with three options, 0 to 2. Without options the
  // upper limit would be -1, so it is raised to 0 and only 0 is accepted.
  int value = t.Int("value", 0, 0, std::max(0, static_cast<int>(items.size()) - 1));
  float itemHeight = t.Number("itemHeight", 32, 1, 10000), maxHeight = t.Number("maxListHeight", 240, 1, 100000);
  int fontSize = t.Int("fontSize", 16, Font::kMinSize, Font::kMaxSize);
  s.apply.push_back([=](Object& obj) {
    Dropdown& d = obj.AddComponent<Dropdown>();
    // The options go in before the value, which is an index into them.
    d.SetOptions(items);
    d.SetValueWithoutNotify(value);
    d.SetItemHeight(itemHeight);
    d.SetMaxListHeight(maxHeight);
    d.SetFontSize(fontSize);
  });
  // Both parts are optional; a missing child leaves its handle empty in the caption.
  s.behaviours.push_back([](Object& obj) {
    Handle<Text> label;
    Handle<Image> image;
    if (Object* l = obj.FindChild("Label")) label = Handle<Text>(l->GetComponent<Text>());
    if (Object* i = obj.FindChild("Image")) image = Handle<Image>(i->GetComponent<Image>());
    obj.GetComponent<Dropdown>()->SetCaption(label, image);
  });
}

void ReadTooltip(const Obj& o, const Value* v, const ScreenOptions& options, Steps& s) {
  Obj t(*v, o.Path("tooltip"));
  t.Only({"text", "key", "delay", "size"});
  std::string text = TextOrKey(t, options);
  // Tests the final text, so a key whose translation is empty is refused as well.
  if (text.empty()) throw Invalid(t.PathOf() + ": a text or a key expected");
  float delay = t.Number("delay", 0.5f, 0, 60);
  int size = t.Int("size", 14, Font::kMinSize, Font::kMaxSize);
  s.apply.push_back([=](Object& obj) {
    Tooltip& tip = obj.AddComponent<Tooltip>();
    tip.SetText(text);
    tip.SetDelay(delay);
    tip.SetFontSize(size);
  });
}

// The order matters: a node's components are added in this order, and the widgets' late steps
// follow it too. ReadNode also takes the accepted keys from here, so an entry in the table is
// enough to make a new kind known. The table is built at the first call and then shared.
const std::vector<std::pair<std::string_view, KindReader>>& Readers() {
  static const std::vector<std::pair<std::string_view, KindReader>> readers = {
      {"image", ReadImage}, {"text", ReadText},     {"button", ReadButton},
      {"layout", ReadLayout}, {"fitter", ReadFitter}, {"element", ReadElement},
      {"mask", ReadMask},     {"toggle", ReadToggle}, {"slider", ReadSlider},
      {"input", ReadInput},   {"scrollbar", ReadScrollbar}, {"scroll", ReadScroll},
      {"dropdown", ReadDropdown}, {"tooltip", ReadTooltip},
  };
  return readers;
}

// Each element gets its own components first, then its children complete with their late steps,
// and last its own late steps. With a panel holding a button, the button is finished before the
// panel's behaviours run. The Steps are only read, so they can be built again.
void Build(Engine& engine, const Steps& s, Object& obj) {
  for (const auto& step : s.apply) step(obj);
  for (const Steps& c : s.children) Build(engine, c, engine.CreateObject(c.name, &obj));
  for (const auto& step : s.behaviours) step(obj);
  // Children are built active, then the element takes its own state, so that an
  // inactive panel's children are ready when it is shown.
  obj.SetActive(s.active);
}

}  // namespace

// std::less<> lets the map be searched with a string_view without making a string first.
struct ScreenTemplates::Impl {
  std::map<std::string, Steps, std::less<>> rows;
};

bool ScreenTemplates::Has(std::string_view name) const { return impl_ && impl_->rows.contains(name); }

// Each call makes a new object under `parent` and leaves the recipe unchanged. A screen without
// templates and an unknown name both give an empty handle. A template marked inactive yields an
// inactive object, which the caller has to activate.
ObjectHandle ScreenTemplates::Instantiate(std::string_view name, Object& parent) const {
  if (!impl_) return {};
  auto it = impl_->rows.find(name);
  if (it == impl_->rows.end()) return {};
  Engine& engine = GetEngine();
  Object& row = engine.CreateObject(it->second.name, &parent);
  RequireRect(row);
  Build(engine, it->second, row);
  return ObjectHandle(&row);
}

// Only the outline of each style is checked here: it must be an object and hold none of the keys
// reserved for nodes. Its widget values are checked when a node uses the style, so a wrong colour
// shows up as an error of the screen.
std::shared_ptr<const Theme> LoadTheme(const Assets& assets, std::string* error) {
  std::optional<std::string> text = assets.LoadText("ui/Theme.json");
  try {
    if (!text) throw Invalid("no theme 'ui/Theme.json'");
    if (text->size() > kMaxBytes) throw Invalid("theme larger than 1 MiB");
    Value doc;
    try {
      // A parser error is rethrown as Invalid, so the one handler below reports syntax and content
      // mistakes alike.
      doc = Codec::ParseJson(*text, {kMaxBytes, kMaxDepth});
    } catch (const Codec::JsonError& e) {
      throw Invalid(e.what());
    }
    Obj top(doc, "theme");
    top.Only({"styles"});
    const Value* styles = top.Find("styles");
    if (!styles) throw Invalid("theme: no styles");
    Obj all(*styles, "theme.styles");
    for (std::size_t i = 0; i < styles->Size(); ++i) {
      // A style gives widget values; names, children and other styles belong to nodes.
      Obj style(styles->At(i), all.Path(styles->KeyAt(i)));
      for (const char* key : {"style", "name", "children"})
        if (style.Find(key)) throw Invalid(style.Path(key) + ": not in a style");
    }
    auto theme = std::make_shared<Theme>();
    // The styles are copied, because the document they belong to ends with this block.
    theme->styles = *styles;
    return theme;
  } catch (const Invalid& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

ObjectHandle BuildScreen(Engine& engine, std::string_view json, const ScreenOptions& options, Object* parent,
                         std::string* error) {
  try {
    if (json.size() > kMaxBytes) throw Invalid("description larger than 1 MiB");
    Value doc;
    try {
      doc = Codec::ParseJson(json, {kMaxBytes, kMaxDepth});
    } catch (const Codec::JsonError& e) {
      throw Invalid(e.what());
    }
    Obj top(doc, "screen");
    top.Only({"canvas", "root", "templates"});
    const Value* rootValue = top.Find("root");
    if (!rootValue) throw Invalid("screen: no root");
    // Stays empty when the description has no "canvas"; the root is then an ordinary element, as a
    // screen built under an existing parent may want.
    std::function<void(Object&)> canvasStep;
    if (const Value* cv = top.Find("canvas")) {
      Obj c(*cv, "screen.canvas");
      c.Only({"sortingOrder", "mode", "receivesPointer"});
      int order = c.Int("sortingOrder", 0, -32768, 32767);
      std::string mode = c.Text("mode", "screen");
      if (mode != "screen" && mode != "world") throw Invalid("screen.canvas.mode: screen or world expected");
      bool pointer = c.Bool("receivesPointer", true);
      canvasStep = [=](Object& o) {
        Canvas& canvas = o.AddComponent<Canvas>();
        canvas.SetSortingOrder(order);
        canvas.SetRenderMode(mode == "world" ? RenderMode::WorldSpace : RenderMode::ScreenSpaceOverlay);
        canvas.SetReceivesPointer(pointer);
      };
    }
    // Shared by the root and the templates: a root of 6,000 elements leaves room for 4,000 in the
    // templates.
    std::size_t count = 0;
    Steps steps = ReadNode(*rootValue, "screen.root", options, count);
    std::shared_ptr<ScreenTemplates::Impl> templates;
    if (const Value* tv = top.Find("templates")) {
      Obj t(*tv, "screen.templates");
      templates = std::make_shared<ScreenTemplates::Impl>();
      for (std::size_t i = 0; i < tv->Size(); ++i) {
        const std::string& name = tv->KeyAt(i);
        // The map would keep the first entry and drop the second without a word, so a repeated
        // name is refused here.
        if (templates->rows.contains(name)) throw Invalid(t.Path(name) + ": a second template of that name");
        templates->rows.emplace(name, ReadNode(tv->At(i), t.Path(name), options, count));
      }
    }
    // The first change to the engine. Reading must stay above this line: an Invalid thrown after
    // it would leave a half-built object behind.
    Object& root = engine.CreateObject(steps.name, parent);
    // The rectangle comes before the canvas so that it is the root's first component. The canvas
    // in turn comes before the children, so that they find it above them while they are built.
    RequireRect(root);
    if (canvasStep) canvasStep(root);
    Build(engine, steps, root);
    // Added after the build, so behaviours that run during it do not find the templates on the
    // root yet.
    if (templates) root.AddComponent<ScreenTemplates>().Set(std::move(templates));
    return ObjectHandle(&root);
  } catch (const Invalid& e) {
    if (error) *error = e.what();
    return {};
  }
}

// The name "Menu" reads "ui/Menu.json". A missing file is reported here, and everything else by
// BuildScreen in the same way: an empty handle, with the reason in `error` when the caller passed
// one.
ObjectHandle LoadScreen(Engine& engine, const Assets& assets, std::string_view name, const ScreenOptions& options,
                        Object* parent, std::string* error) {
  std::optional<std::string> text = assets.LoadText("ui/" + std::string(name) + ".json");
  if (!text) {
    if (error) *error = "no screen description 'ui/" + std::string(name) + ".json'";
    return {};
  }
  return BuildScreen(engine, *text, options, parent, error);
}

}  // namespace Kelvarin::Engine::Ui
