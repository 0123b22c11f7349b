#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <variant>
#include <vector>

#include "engine/Engine.h"
#include "engine/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Kelvarin::Engine::Ui {

namespace {

// ---- a small JSON reader: the engine knows no codec, and descriptions are small ----

constexpr std::size_t kMaxBytes = 1 << 20;
constexpr int kMaxDepth = 64;

struct Value;
using Array = std::vector<Value>;
using Members = std::vector<std::pair<std::string, Value>>;
struct Value {
  std::variant<std::nullptr_t, bool, double, std::string, Array, Members> v;
};

struct Invalid : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  Value Document() {
    Value v = Read(0);
    Space();
    if (i_ != s_.size()) Fail("text after the description");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw Invalid("at byte " + std::to_string(i_) + ": " + what);
  }
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool Eat(char c) {
    Space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) Fail(std::string("'") + c + "' expected");
  }
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  Value Read(int depth) {
    if (depth > kMaxDepth) Fail("nested too deeply");
    Space();
    if (i_ >= s_.size()) Fail("value expected");
    char c = s_[i_];
    if (c == '{') {
      ++i_;
      Members m;
      if (Eat('}')) return {m};
      do {
        Space();
        std::string key = String();
        Expect(':');
        m.emplace_back(std::move(key), Read(depth + 1));
      } while (Eat(','));
      Expect('}');
      return {m};
    }
    if (c == '[') {
      ++i_;
      Array a;
      if (Eat(']')) return {a};
      do a.push_back(Read(depth + 1));
      while (Eat(','));
      Expect(']');
      return {a};
    }
    if (c == '"') return {String()};
    if (Word("true")) return {true};
    if (Word("false")) return {false};
    if (Word("null")) return {nullptr};
    std::size_t start = i_;
    while (i_ < s_.size() && std::string_view("+-0123456789.eE").find(s_[i_]) != std::string_view::npos) ++i_;
    std::string number(s_.substr(start, i_ - start));
    if (number.empty()) Fail("value expected");
    char* end = nullptr;
    double d = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(d)) Fail("not a number: " + number);
    return {d};
  }
  std::string String() {
    if (i_ >= s_.size() || s_[i_] != '"') Fail("text expected");
    ++i_;
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in text");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (i_ >= s_.size()) break;
      char e = s_[i_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '"': case '\\': case '/': out.push_back(e); break;
        case 'u': {
          if (i_ + 4 > s_.size()) Fail("short \\u escape");
          unsigned cp = 0;
          for (int k = 0; k < 4; ++k) {
            char h = s_[i_++];
            int d = std::isxdigit(static_cast<unsigned char>(h)) ? (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10) : -1;
            if (d < 0) Fail("bad \\u escape");
            cp = cp * 16 + static_cast<unsigned>(d);
          }
          // Surrogates would need a pair; descriptions have no use for them.
          if (cp >= 0xD800 && cp <= 0xDFFF) Fail("surrogate in \\u escape");
          if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
          } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | cp >> 6));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
          } else {
            out.push_back(static_cast<char>(0xE0 | cp >> 12));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
          }
          break;
        }
        default: Fail("bad escape");
      }
    }
    if (i_ >= s_.size()) Fail("unterminated text");
    ++i_;
    return out;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// ---- checked access, with the path of each value for messages ----

class Obj {
 public:
  Obj(const Value& v, std::string path) : path_(std::move(path)) {
    m_ = std::get_if<Members>(&v.v);
    if (!m_) throw Invalid(path_ + ": an object expected");
  }
  // Refuses keys that are not in `known`: a misspelt key would silently do nothing.
  void Only(std::initializer_list<std::string_view> known) const {
    for (const auto& [k, v] : *m_) {
      bool ok = false;
      for (std::string_view n : known) ok = ok || k == n;
      if (!ok) throw Invalid(path_ + ": unknown key '" + k + "'");
    }
  }
  const Value* Find(std::string_view key) const {
    for (const auto& [k, v] : *m_)
      if (k == key) return &v;
    return nullptr;
  }
  std::string Path(std::string_view key) const { return path_ + "." + std::string(key); }
  const Members& Entries() const { return *m_; }
  const std::string& PathOf() const { return path_; }

  bool Bool(std::string_view key, bool fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (auto* b = std::get_if<bool>(&v->v)) return *b;
    throw Invalid(Path(key) + ": true or false expected");
  }
  float Number(std::string_view key, float fallback, double lo = -1e6, double hi = 1e6) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    return Checked(*v, Path(key), lo, hi);
  }
  int Int(std::string_view key, int fallback, int lo, int hi) const {
    float f = Number(key, static_cast<float>(fallback), lo, hi);
    if (f != std::floor(f)) throw Invalid(Path(key) + ": a whole number expected");
    return static_cast<int>(f);
  }
  std::string Text(std::string_view key, std::string fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (auto* s = std::get_if<std::string>(&v->v)) return *s;
    throw Invalid(Path(key) + ": text expected");
  }
  Vec2 Pair(std::string_view key, Vec2 fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    auto* a = std::get_if<Array>(&v->v);
    if (!a || a->size() != 2) throw Invalid(Path(key) + ": two numbers expected");
    return {Checked((*a)[0], Path(key), -1e6, 1e6), Checked((*a)[1], Path(key), -1e6, 1e6)};
  }
  static float Checked(const Value& v, const std::string& path, double lo, double hi) {
    auto* d = std::get_if<double>(&v.v);
    if (!d) throw Invalid(path + ": a number expected");
    if (*d < lo || *d > hi) throw Invalid(path + ": out of range");
    return static_cast<float>(*d);
  }

 private:
  const Members* m_;
  std::string path_;
};

Color ParseColorValue(const Obj& o, std::string_view key, Color fallback) {
  std::string s = o.Text(key, "");
  if (s.empty()) return fallback;
  // The rich-text parser knows colour texts; a tag around nothing is enough to ask it.
  RichText r = ParseRichText("<color=" + s + ">x</color>");
  if (r.spans.empty()) throw Invalid(o.Path(key) + ": a colour (#rrggbb, #rrggbbaa or a name) expected");
  return r.spans.front().color;
}

TextAnchor ParseAnchor(const Obj& o, std::string_view key, TextAnchor fallback) {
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

// ---- the description, checked, then built ----

constexpr std::size_t kMaxNodes = 10000;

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
const std::vector<std::pair<std::string_view, KindReader>>& Readers();

void ReadImage([[maybe_unused]] const Obj& o, const Value* iv, [[maybe_unused]] const ScreenOptions& options,
              Steps& s) {
    Obj i(*iv, o.Path("image"));
    i.Only({"color", "sprite", "fill", "fillMethod", "fillOrigin", "raycastTarget"});
    Color color = ParseColorValue(i, "color", Color::White());
    std::string spritePath = i.Text("sprite", "");
    std::shared_ptr<Texture> texture;
    if (!spritePath.empty()) {
      if (!options.assets) throw Invalid(i.Path("sprite") + ": no assets to read it from");
      texture = LoadTexture(*options.assets, spritePath);
      if (!texture) throw Invalid(i.Path("sprite") + ": no image '" + spritePath + "'");
    }
    bool filled = i.Find("fill") != nullptr;
    float fill = i.Number("fill", 1, 0, 1);
    std::string method = i.Text("fillMethod", "horizontal");
    if (method != "horizontal" && method != "vertical") throw Invalid(i.Path("fillMethod") + ": horizontal or vertical expected");
    int origin = i.Int("fillOrigin", 0, 0, 1);
    bool raycast = i.Bool("raycastTarget", true);
    s.apply.push_back([=](Object& obj) {
      Image& img = obj.AddComponent<Image>();
      img.SetColor(color);
      if (texture) img.SetSprite(Sprite::Of(texture));
      img.SetType(filled ? ImageType::Filled : ImageType::Simple);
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
    std::string text = t.Text("text", "");
    if (std::string key = t.Text("key", ""); !key.empty()) {
      if (!options.translate) throw Invalid(t.Path("key") + ": no translations to look '" + key + "' up in");
      std::optional<std::string> found = options.translate(key);
      if (!found) throw Invalid(t.Path("key") + ": no text for the key '" + key + "'");
      text = std::move(*found);
    }
    int fontSize = t.Int("size", 14, Font::kMinSize, Font::kMaxSize);
    Color color = ParseColorValue(t, "color", Color::White());
    TextAnchor alignment = ParseAnchor(t, "alignment", TextAnchor::UpperLeft);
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
    l.Only({"kind", "padding", "spacing", "alignment", "controlWidth", "controlHeight", "expandWidth",
            "expandHeight", "cellSize", "columns", "rows"});
    std::string kind = l.Text("kind", "");
    Padding padding;
    if (const Value* pv = l.Find("padding")) {
      auto* a = std::get_if<Array>(&pv->v);
      if (!a || a->size() != 4) throw Invalid(l.Path("padding") + ": four numbers (left, right, top, bottom) expected");
      padding = {Obj::Checked((*a)[0], l.Path("padding"), 0, 1e6), Obj::Checked((*a)[1], l.Path("padding"), 0, 1e6),
                 Obj::Checked((*a)[2], l.Path("padding"), 0, 1e6), Obj::Checked((*a)[3], l.Path("padding"), 0, 1e6)};
    }
    TextAnchor alignment = ParseAnchor(l, "alignment", TextAnchor::UpperLeft);
    if (kind == "vertical" || kind == "horizontal") {
      l.Only({"kind", "padding", "spacing", "alignment", "controlWidth", "controlHeight", "expandWidth", "expandHeight"});
      float spacing = l.Number("spacing", 0);
      bool cw = l.Bool("controlWidth", true), ch = l.Bool("controlHeight", true);
      bool ew = l.Bool("expandWidth", true), eh = l.Bool("expandHeight", true);
      bool vertical = kind == "vertical";
      s.apply.push_back([=](Object& obj) {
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
      Vec2 spacing = l.Pair("spacing", {});
      if (cell.x <= 0 || cell.y <= 0) throw Invalid(l.Path("cellSize") + ": sizes above 0 expected");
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

Steps ReadNode(const Value& v, const std::string& path, const ScreenOptions& options, std::size_t& count) {
  if (++count > kMaxNodes) throw Invalid(path + ": too many elements");
  Obj o(v, path);
  for (const auto& [k, value] : o.Entries()) {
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
  Vec2 amin = o.Pair("anchorMin", stretch ? Vec2{0, 0} : Vec2{0.5f, 0.5f});
  Vec2 amax = o.Pair("anchorMax", stretch ? Vec2{1, 1} : Vec2{0.5f, 0.5f});
  Vec2 pivot = o.Pair("pivot", {0.5f, 0.5f});
  Vec2 pos = o.Pair("position", {});
  Vec2 size = o.Pair("size", stretch ? Vec2{} : Vec2{100, 100});
  s.apply.push_back([=](Object& obj) {
    RectTransform& r = RequireRect(obj);
    r.SetAnchors(amin, amax);
    r.SetPivot(pivot);
    r.SetAnchoredPosition(pos);
    r.SetSizeDelta(size);
  });
  for (const auto& [kind, reader] : Readers())
    if (const Value* v = o.Find(kind)) reader(o, v, options, s);
  if (const Value* bv = o.Find("behaviours")) {
    auto* a = std::get_if<Array>(&bv->v);
    if (!a) throw Invalid(o.Path("behaviours") + ": a list of names expected");
    for (const Value& n : *a) {
      auto* name = std::get_if<std::string>(&n.v);
      if (!name) throw Invalid(o.Path("behaviours") + ": a list of names expected");
      auto it = options.behaviours.find(*name);
      if (it == options.behaviours.end()) throw Invalid(o.Path("behaviours") + ": unknown behaviour '" + *name + "'");
      s.behaviours.push_back(it->second);
    }
  }
  if (const Value* cv = o.Find("children")) {
    auto* a = std::get_if<Array>(&cv->v);
    if (!a) throw Invalid(o.Path("children") + ": a list expected");
    for (std::size_t k = 0; k < a->size(); ++k)
      s.children.push_back(ReadNode((*a)[k], o.Path("children") + "[" + std::to_string(k) + "]", options, count));
  }
  return s;
}


void ReadMask(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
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
  float min = t.Number("min", 0), max = t.Number("max", 1), value = t.Number("value", min);
  bool whole = t.Bool("wholeNumbers", false), vertical = t.Bool("vertical", false);
  s.apply.push_back([=](Object& obj) {
    Slider& slider = obj.AddComponent<Slider>();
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
  s.behaviours.push_back([](Object& obj) {
    if (Object* text = obj.FindChild("Text"))
      if (auto* t = text->GetComponent<Text>()) obj.GetComponent<InputField>()->SetTextComponent(Handle<Text>(t));
  });
}

// The scroll view's content is the child named by "content" ("Viewport/Content").
void ReadScroll(const Obj& o, const Value* v, const ScreenOptions&, Steps& s) {
  Obj t(*v, o.Path("scroll"));
  t.Only({"content", "horizontal", "vertical", "movement", "inertia", "forwardUnused"});
  std::string content = t.Text("content", "");
  if (content.empty()) throw Invalid(t.Path("content") + ": the path of the scrolled child expected");
  bool h = t.Bool("horizontal", true), vert = t.Bool("vertical", true), inertia = t.Bool("inertia", true);
  bool forward = t.Bool("forwardUnused", false);
  std::string movement = t.Text("movement", "elastic");
  MovementType type = movement == "clamped"        ? MovementType::Clamped
                      : movement == "unrestricted" ? MovementType::Unrestricted
                                                   : MovementType::Elastic;
  if (movement != "elastic" && movement != "clamped" && movement != "unrestricted")
    throw Invalid(t.Path("movement") + ": elastic, clamped or unrestricted expected");
  s.apply.push_back([=](Object& obj) {
    ScrollRect& view = obj.AddComponent<ScrollRect>();
    view.horizontal = h, view.vertical = vert, view.inertia = inertia;
    view.movementType = type;
    view.forwardUnusedEvents = forward;
  });
  s.behaviours.push_back([content](Object& obj) {
    Object* at = &obj;
    for (std::size_t b = 0; at && b <= content.size();) {
      std::size_t e = std::min(content.find('/', b), content.size());
      at = at->FindChild(std::string_view(content).substr(b, e - b));
      b = e + 1;
    }
    if (at) obj.GetComponent<ScrollRect>()->content = Handle<RectTransform>(&RequireRect(*at));
    else obj.GetEngine().GetLog().Error("scroll view '" + obj.Name() + "': no content '" + content + "'");
  });
}

const std::vector<std::pair<std::string_view, KindReader>>& Readers() {
  static const std::vector<std::pair<std::string_view, KindReader>> readers = {
      {"image", ReadImage}, {"text", ReadText},     {"button", ReadButton},
      {"layout", ReadLayout}, {"fitter", ReadFitter}, {"element", ReadElement},
      {"mask", ReadMask},     {"toggle", ReadToggle}, {"slider", ReadSlider},
      {"input", ReadInput},   {"scroll", ReadScroll},
  };
  return readers;
}

void Build(Engine& engine, const Steps& s, Object& obj) {
  for (const auto& step : s.apply) step(obj);
  for (const Steps& c : s.children) Build(engine, c, engine.CreateObject(c.name, &obj));
  for (const auto& step : s.behaviours) step(obj);
  // Children are built active, then the element takes its own state, so that an
  // inactive panel's children are ready when it is shown.
  obj.SetActive(s.active);
}

}  // namespace

ObjectHandle BuildScreen(Engine& engine, std::string_view json, const ScreenOptions& options, Object* parent,
                         std::string* error) {
  try {
    if (json.size() > kMaxBytes) throw Invalid("description larger than 1 MiB");
    Value doc = Reader(json).Document();
    Obj top(doc, "screen");
    top.Only({"canvas", "root"});
    const Value* rootValue = top.Find("root");
    if (!rootValue) throw Invalid("screen: no root");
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
    std::size_t count = 0;
    Steps steps = ReadNode(*rootValue, "screen.root", options, count);
    Object& root = engine.CreateObject(steps.name, parent);
    RequireRect(root);
    if (canvasStep) canvasStep(root);
    Build(engine, steps, root);
    return ObjectHandle(&root);
  } catch (const Invalid& e) {
    if (error) *error = e.what();
    return {};
  }
}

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
