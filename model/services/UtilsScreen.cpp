// The helpers that read scene objects: interface rectangles on the screen, the particle
// query and the XML form of lists.
#include <algorithm>

#include <tinyxml2.h>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "model/services/DevLog.h"
#include "model/services/Utils.h"

namespace Kelvarin::Utils {

namespace Ui = Engine::Ui;

namespace {

// A corner as the screen shows it: a screen canvas's corners are screen pixels already;
// a world canvas's go through its camera.
Engine::Vec3 OnScreen(const Ui::RectTransform& element, Engine::Vec3 corner) {
  const Ui::Canvas* canvas = element.GetCanvas();
  // An element without a canvas, or a world canvas whose camera is not set, falls through to the
  // corner as it is.
  if (canvas && canvas->IsWorldSpace())
    if (const Engine::Camera* camera = canvas->worldCamera.Get()) return camera->WorldToScreenPoint(corner);
  return corner;
}

}  // namespace

// The box around all four projected corners, so a rotated or tilted element gets its enclosing
// rectangle and the size is never negative. Corners at x 120, 100, 180 and 200 give x 100 and
// width 100.
Ui::Rect Utils::GetScreenRect(const Ui::RectTransform& element) {
  const std::array<Engine::Vec3, 4> c = element.GetWorldCorners();
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Engine::Vec3 p = OnScreen(element, c[i]);
    // The first corner seeds all four bounds; otherwise the initial zeros would count as a point
    // and stretch an element at x 300 to 500 back to 0.
    minX = i ? std::min(minX, p.x) : p.x;
    minY = i ? std::min(minY, p.y) : p.y;
    maxX = i ? std::max(maxX, p.x) : p.x;
    maxY = i ? std::max(maxY, p.y) : p.y;
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

Ui::Rect Utils::GetScreenCoordinates(const Ui::RectTransform& element) {
  const std::array<Engine::Vec3, 4> c = element.GetWorldCorners();
  const Engine::Vec3 first = OnScreen(element, c[0]), fourth = OnScreen(element, c[3]);
  return {first.x, first.y, fourth.x - first.x, fourth.y - first.y};
}

Ui::Rect Utils::GetScreenCoordinates2(const Ui::RectTransform& element) {
  const std::array<Engine::Vec3, 4> c = element.GetWorldCorners();
  // No camera is asked here, so a world canvas's corners stay in world units, unlike in
  // GetScreenCoordinates.
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

Ui::Rect Utils::RectTransformToScreenSpace(const Ui::RectTransform& element, float screenHeight) {
  const Engine::Vec3 at = element.GetObject().GetTransform().Position();
  const Engine::Vec2 anchored = element.AnchoredPosition();
  const Engine::Vec3 scale = element.GetObject().GetTransform().LossyScale();
  const Engine::Vec2 size = element.Size();
  // y is turned over by taking it from the height: with a height of 1080, a position y of 200 and
  // an anchored y of 30 it is 850. The size is scaled, so 100 wide at 0.5 becomes 50.
  return {at.x + anchored.x, screenHeight - at.y - anchored.y, size.x * scale.x, size.y * scale.y};
}

Ui::Canvas* Utils::GetCanvas(const Engine::Object& element) { return element.GetComponentInParent<Ui::Canvas>(); }

bool Utils::IsParticlePlaying(const Engine::Object& object) {
  if (const ParticleEffect* p = object.GetComponent<ParticleEffect>(); p && p->IsPlaying()) return true;
  for (const Engine::Object* child : object.Children())
    if (child && IsParticlePlaying(*child)) return true;
  return false;
}

// The return value is the error text, and nullopt means success. xml is assigned only at the end,
// so after a failure it still holds what the caller passed in.
std::optional<std::string> Utils::Serialize(const std::string& listName, const std::vector<XmlRecord>& records,
                                            std::string& xml) {
  if (listName.empty()) return std::string("value is null");
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration());
  tinyxml2::XMLElement* list = doc.NewElement(listName.c_str());
  doc.InsertEndChild(list);
  for (const XmlRecord& r : records) {
    if (r.name.empty()) return std::string("a record without a name");
    tinyxml2::XMLElement* e = list->InsertNewChildElement(r.name.c_str());
    for (const auto& [field, text] : r.fields) {
      if (field.empty()) return std::string("a field without a name in ") + r.name;
      e->InsertNewChildElement(field.c_str())->SetText(text.c_str());
    }
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the closing null, which must not end up in the string; the max keeps a size of
  // 0 from becoming -1 and then a huge size_t.
  xml.assign(printer.CStr(), static_cast<std::size_t>(std::max(printer.CStrSize() - 1, 0)));
  return std::nullopt;
}

std::optional<std::vector<XmlRecord>> Utils::Deserialize(std::string_view xml, std::string_view listName,
                                                         std::string_view recordName) {
  if (xml.empty()) return std::nullopt;
  tinyxml2::XMLDocument doc;
  // The size is passed because a string_view need not end in a null.
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    Game::DevLog(std::string("XML: ") + doc.ErrorStr(), Engine::LogLevel::Error);
    return std::nullopt;
  }
  const tinyxml2::XMLElement* list = doc.RootElement();
  if (!list || listName != list->Name()) {
    Game::DevLog("XML: the list is not " + std::string(listName), Engine::LogLevel::Error);
    return std::nullopt;
  }
  std::vector<XmlRecord> out;
  for (const tinyxml2::XMLElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
    // One element of another name rejects the whole list, so the caller never gets a partial one.
    if (recordName != e->Name()) {
      Game::DevLog("XML: a " + std::string(e->Name()) + " in a list of " + std::string(recordName),
                   Engine::LogLevel::Error);
      return std::nullopt;
    }
    XmlRecord r{e->Name(), {}};
    // GetText is null for an element without text, so an empty field that Serialize wrote comes
    // back as an empty string.
    for (const tinyxml2::XMLElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement())
      r.fields.emplace_back(f->Name(), f->GetText() ? f->GetText() : "");
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace Kelvarin::Utils
