/*
 * Loads the tutorial advisor's events from a JSON file and answers lookups on them.
 * ReadAdvisorEvents parses the file, fills one record per array element, and then checks names and
 * chains through a temporary AdvisorData. The first problem met ends the load with a RulesError,
 * so a caller gets a fully checked list or nothing. The lookups return pointers into the events
 * vector, which stay valid only while that vector is not resized or replaced.
 */
#include "model/rules/AdvisorData.h"

#include <fstream>
#include <set>
#include <sstream>

#include "codec/Json.h"
#include "model/rules/GameData.h"
#include "model/enums/AdvisorEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

AdvisorEventType* AdvisorData::GetEvent(std::string_view name) {
  for (auto& e : events) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::vector<AdvisorEventType*> AdvisorData::GetSubEvents(const AdvisorEventType& startEvent) {
  std::vector<AdvisorEventType*> chain;
  // Events are told apart by address, so startEvent should be an element of events; the original
  // behind a copy could be listed itself. If A leads to B, B to C and C back to B, starting at A
  // gives B and C.
  std::set<const AdvisorEventType*> seen{&startEvent};
  std::string next = startEvent.nextEvent;
  while (!next.empty()) {
    AdvisorEventType* e = GetEvent(next);
    // An unknown name ends the chain just as an empty one does, without an error.
    if (!e || !seen.insert(e).second) break;
    chain.push_back(e);
    next = e->nextEvent;
  }
  return chain;
}

// Takes the first match in authored order; a later event for the same technology is not reached.
AdvisorEventType* AdvisorData::FindTechnologyEarnedEvent(TechnologyTypeEnum tech) {
  for (auto& e : events) {
    if (e.eventType == AdvisorEventTypeEnum::TechnologyEarned && e.techType == tech) return &e;
  }
  return nullptr;
}

namespace {

using Codec::JsonValue;

[[noreturn]] void Fail(const std::string& file, const std::string& record, const std::string& field,
                       const std::string& message) {
  throw RulesError({RulesProblem{file, record, field, message}});
}

template <GameEnum E>
void ReadEnum(const std::string& file, const std::string& rec, const std::string& key,
              const JsonValue& v, E& out) {
  auto parsed = v.IsString() ? ParseEnum<E>(v.AsString()) : std::nullopt;
  if (!parsed) Fail(file, rec, key, "expected a " + std::string(EnumTraits<E>::typeName) + " name");
  out = *parsed;
}

void ReadText(const std::string& file, const std::string& rec, const std::string& key,
              const JsonValue& v, std::string& out) {
  if (!v.IsString()) Fail(file, rec, key, "expected a text");
  out = v.AsString();
}

}  // namespace

std::vector<AdvisorEventType> ReadAdvisorEvents(const std::filesystem::path& path, const GameData* rules) {
  const std::string file = path.filename().string();
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(file, "", "", "cannot open " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  JsonValue root;
  try {
    root = Codec::ParseJson(text.str());
  } catch (const Codec::JsonError& e) {
    Fail(file, "", "", std::string("not valid JSON: ") + e.what());
  }
  if (!root.IsArray()) Fail(file, "", "", "expected a JSON array of events");

  std::vector<AdvisorEventType> events;
  for (std::size_t i = 0; i < root.Size(); ++i) {
    const JsonValue& o = root.At(i);
    std::string rec = "#" + std::to_string(i);
    if (!o.IsObject()) Fail(file, rec, "", "expected a JSON object");
    AdvisorEventType e;
    // The name is read ahead of the other keys so that their errors can quote it wherever it
    // stands in the object. Until then the record goes by its zero-based position, such as #0.
    if (const JsonValue* n = o.Find("name")) ReadText(file, rec, "name", *n, e.name);
    if (e.name.empty()) Fail(file, rec, "name", "every event needs a name");
    rec = "'" + e.name + "'";
    std::set<std::string> seen;
    for (std::size_t k = 0; k < o.Size(); ++k) {
      const std::string& key = o.KeyAt(k);
      const JsonValue& v = o.At(k);
      if (!seen.insert(key).second) Fail(file, rec, key, "duplicate key");
      if (key == "name") continue;
      else if (key == "advisor") ReadEnum(file, rec, key, v, e.advisor);
      else if (key == "eventType") ReadEnum(file, rec, key, v, e.eventType);
      else if (key == "techType") ReadEnum(file, rec, key, v, e.techType);
      else if (key == "unitType") ReadEnum(file, rec, key, v, e.unitType);
      else if (key == "unitDimension") ReadEnum(file, rec, key, v, e.unitDimension);
      else if (key == "screenPos") ReadEnum(file, rec, key, v, e.screenPos);
      else if (key == "arrow") ReadEnum(file, rec, key, v, e.arrow);
      else if (key == "targetObject") ReadText(file, rec, key, v, e.targetObject);
      else if (key == "targetUI") ReadText(file, rec, key, v, e.targetUI);
      else if (key == "sprite") ReadText(file, rec, key, v, e.sprite);
      else if (key == "nextEvent") ReadText(file, rec, key, v, e.nextEvent);
      else if (key == "blockBackground") {
        if (!v.IsBool()) Fail(file, rec, key, "expected true or false");
        e.blockBackground = v.AsBool();
      } else {
        // Refusing unknown keys turns a misspelt field into an error instead of a silent default.
        // alreadyDisplayed is refused too, so a loaded event starts with it false.
        Fail(file, rec, key, "unknown field");
      }
    }
    // None means the event names no technology. Without a catalogue this check and the next are
    // skipped.
    if (rules && e.techType != TechnologyTypeEnum::None && !rules->GetTechnology(e.techType)) {
      Fail(file, rec, "techType", "refers to a technology the rules do not hold");
    }
    if (rules && e.unitType != UnitTypeEnum::None && !rules->GetUnitType(e.unitType)) {
      Fail(file, rec, "unitType", "refers to a unit type the rules do not hold");
    }
    events.push_back(std::move(e));
  }

  // An event may name one that stands later in the file, so chains can be checked only after the
  // whole array is read.
  AdvisorData lookup;
  lookup.events = events;
  std::set<std::string> names;
  for (const auto& e : lookup.events) {
    const std::string rec = "'" + e.name + "'";
    if (!names.insert(e.name).second) Fail(file, rec, "name", "duplicate key");
    if (!e.nextEvent.empty() && !lookup.GetEvent(e.nextEvent)) {
      Fail(file, rec, "nextEvent", "names no event");
    }
    // Walk the chain; coming back to an event already seen means it never ends.
    std::set<std::string> chain{e.name};
    // The set starts with the event's own name, so an event that names itself fails on the first
    // step.
    for (std::string next = e.nextEvent; !next.empty();) {
      if (!chain.insert(next).second) Fail(file, rec, "nextEvent", "the chain leads back to '" + next + "'");
      const AdvisorEventType* n = lookup.GetEvent(next);
      // A missing event further along just ends this walk; it is reported on the turn of the event
      // that names it.
      next = n ? n->nextEvent : std::string();
    }
  }
  return events;
}

}  // namespace Kelvarin::Game
