/*
 * Checks the two writers of the codec and that ParseJson reads back what they produce.
 * RecordWriter is driven call by call, with Begin, Field or Value and End in nesting order, and
 * yields single-quoted text; WriteJson turns a finished JsonValue tree into standard double-quoted
 * JSON. RecordWriter keeps track of what is open and throws CodecError on a call that does not
 * fit, and its text can be taken only once everything is closed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "codec/Json.h"

namespace Kelvarin::Codec {
namespace {

TEST(RecordWriter, WritesTheRecordForm) {
  RecordWriter w;
  w.BeginObject();
  w.Field("id", 4);
  w.Field("playerId", -1);
  w.Field("playerDeviceId", "d1");
  w.Field("name", std::string("Ardel"));
  // A boolean goes out as quoted text, 'False', not as a bare literal, so a parser sees a string
  // there.
  w.Field("isFloating", false);
  w.Field("territory", "12;5;13;5");
  w.Field("isCapital", true);
  w.BeginObject("creator");
  w.Field("id", 0);
  w.Field("deviceId", "");
  w.EndObject();
  w.BeginArray("players");
  w.BeginObject();
  w.Field("id", -50);
  w.EndObject();
  // Raw text is inserted as it stands, without quotes or escaping; the writer adds only the comma
  // before it. RawField does the same after a key.
  w.RawValue("{'id':2}");
  w.EndArray();
  w.BeginArray("weapons");
  w.EndArray();
  w.RawField("worldParam", "{'xSize':64}");
  w.Field("big", INT64_MIN);
  w.EndObject();
  EXPECT_EQ(w.str(),
            "{'id':4,'playerId':-1,'playerDeviceId':'d1','name':'Ardel','isFloating':'False',"
            "'territory':'12;5;13;5','isCapital':'True','creator':{'id':0,'deviceId':''},"
            "'players':[{'id':-50},{'id':2}],'weapons':[],'worldParam':{'xSize':64},"
            "'big':-9223372036854775808}");
}

struct EscapeCase {
  const char* name;
  std::string text;
  // The two expected forms differ only in which quote needs a backslash: the one that encloses the
  // text. O'Brien is escaped in the record form and left alone in the standard form.
  std::string record;    // inside single quotes
  std::string standard;  // inside double quotes
  friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class JsonEscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTest, BothWritersEscapeAndReadBack) {
  const EscapeCase& c = GetParam();
  RecordWriter w;
  w.BeginObject();
  w.Field("name", c.text);
  w.EndObject();
  EXPECT_EQ(w.str(), "{'name':'" + c.record + "'}");
  // EscapeRecordText returns the escaped body without the enclosing quotes.
  EXPECT_EQ(EscapeRecordText(c.text), c.record);
  EXPECT_EQ(ParseJson(w.str()).Find("name")->AsString(), c.text);

  JsonValue o = JsonValue::MakeObject();
  o.Add("name", c.text);
  EXPECT_EQ(WriteJson(o), "{\"name\":\"" + c.standard + "\"}");
  EXPECT_EQ(ParseJson(WriteJson(o)).Find("name")->AsString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonEscapeTest,
    testing::Values(
        EscapeCase{"plain", "Ardel", "Ardel", "Ardel"},
        EscapeCase{"quoteAndBackslash", "O'Brien\\Keep", "O\\'Brien\\\\Keep", "O'Brien\\\\Keep"},
        EscapeCase{"doubleQuote", "say \"hi\"", "say \"hi\"", "say \\\"hi\\\""},
        EscapeCase{"lineBreaks", "a\nb\r\nc", "a\\nb\\r\\nc", "a\\nb\\r\\nc"},
        EscapeCase{"otherControls", std::string("\t\b\f\x01\x1f\0", 6),
                   "\\t\\b\\f\\u0001\\u001f\\u0000", "\\t\\b\\f\\u0001\\u001f\\u0000"},
        EscapeCase{"utf8Unchanged", "Zo\xC3\xAB \xE6\x97\xA5", "Zo\xC3\xAB \xE6\x97\xA5",
                   "Zo\xC3\xAB \xE6\x97\xA5"},
        EscapeCase{"base64Unchanged", "QR/+a==", "QR/+a==", "QR/+a=="}),
    [](const auto& info) { return info.param.name; });

// Writes each of the 256 byte values as its own string. CR and LF have to come out escaped so that
// a record stays on one line, and single bytes from 0x80 up, though not valid UTF-8, must still
// survive the round trip.
TEST(RecordWriter, NoTextBreaksALine) {
  RecordWriter w;
  w.BeginArray();
  for (int c = 0; c < 256; ++c) w.Value(std::string(1, static_cast<char>(c)));
  w.EndArray();
  EXPECT_EQ(w.str().find_first_of("\r\n"), std::string::npos);
  const JsonValue back = ParseJson(w.str());
  for (int c = 0; c < 256; ++c) EXPECT_EQ(back.At(c).AsString(), std::string(1, static_cast<char>(c)));
}

TEST(RecordWriter, RefusesMisuse) {
  {
    RecordWriter w;
    EXPECT_THROW(w.Field("id", 1), CodecError);  // no object open
  }
  {
    RecordWriter w;
    w.BeginObject();
    // The three refused calls run on one writer, so each throw has to leave the object open for
    // the next check.
    EXPECT_THROW(w.Value(1), CodecError);  // value without key inside an object
    EXPECT_THROW(w.EndArray(), CodecError);
    EXPECT_THROW(w.Take(), CodecError);  // still open
  }
  {
    RecordWriter w;
    w.BeginObject();
    w.EndObject();
    EXPECT_THROW(w.BeginObject(), CodecError);  // a second top-level value
    // The refused second value has left no trace in the text. Take hands over the text and leaves
    // the writer empty.
    EXPECT_EQ(w.Take(), "{}");
    EXPECT_EQ(w.str(), "");
  }
}

TEST(RecordWriter, RoundTripKeepsValuesAndOrder) {
  RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C20");
  w.Field("playerId", 7);
  // Written as the text 'True' and still read as true below, because AsBool accepts that word.
  w.Field("b", true);
  w.Field("a", "x'y");
  w.Field("a", 2);  // duplicates are the caller's business and survive
  w.EndObject();
  const JsonValue v = ParseJson(w.str());
  ASSERT_EQ(v.Size(), 5u);
  const char* keys[] = {"cmd", "playerId", "b", "a", "a"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(v.KeyAt(i), keys[i]);
  EXPECT_EQ(v.At(0).AsString(), "C20");
  EXPECT_EQ(v.At(1).AsInt(), 7);
  EXPECT_TRUE(v.At(2).AsBool());
  EXPECT_EQ(v.At(3).AsString(), "x'y");
  EXPECT_EQ(v.At(4).AsInt(), 2);
}

// Relaying changes the spelling, not the values. The escaped quote loses its backslash inside
// double quotes, 1e300 becomes 1e+300, and 'False' stays a text while the bare true stays a
// boolean. Both members named a are kept.
TEST(StandardWriter, RelaysAParsedRecordUnchanged) {
  const std::string record =
      "{'cmd':'C25','unit':{'id':100001,'playerDeviceId':'d\\'1','isAttacked':'False',"
      "'list':[1,-2,[],{}],'n':null,'t':true,'f':2.5,'e':1e300,'k':{'a':1,'a':2}}}";
  const JsonValue parsed = ParseJson(record);
  const std::string relayed = WriteJson(parsed);
  EXPECT_EQ(relayed,
            "{\"cmd\":\"C25\",\"unit\":{\"id\":100001,\"playerDeviceId\":\"d'1\","
            "\"isAttacked\":\"False\",\"list\":[1,-2,[],{}],\"n\":null,\"t\":true,\"f\":2.5,"
            "\"e\":1e+300,\"k\":{\"a\":1,\"a\":2}}}");
  EXPECT_EQ(ParseJson(relayed), parsed);
}

// A whole float is written with .0, so 3.0 reads back as a float and stays distinct from the
// integer 3; the comparison of the trees depends on it.
TEST(StandardWriter, FloatsStayFloats) {
  JsonValue a = JsonValue::MakeArray();
  a.Append(3.0);
  a.Append(0.1);
  a.Append(-1e-7);
  a.Append(3);
  const std::string text = WriteJson(a);
  EXPECT_EQ(text, "[3.0,0.1,-1e-07,3]");
  EXPECT_EQ(ParseJson(text), a);
  JsonValue bad = JsonValue::MakeArray();
  // Append accepts infinity; it is WriteJson that throws, as JSON has no spelling for it.
  bad.Append(std::numeric_limits<double>::infinity());
  EXPECT_THROW(WriteJson(bad), JsonError);
}

TEST(JsonValue, BuildersCheckTheKind) {
  JsonValue s("text");
  EXPECT_THROW(s.Append(1), JsonError);
  EXPECT_THROW(s.Add("k", 1), JsonError);
  JsonValue o = JsonValue::MakeObject();
  // Add returns a JsonValue, so a further call can be chained to it.
  o.Add("k", 1).kind();
  EXPECT_THROW(o.Append(1), JsonError);
  // UINT64_MAX is above INT64_MAX and is refused on construction instead of wrapping to -1.
  EXPECT_THROW(JsonValue(UINT64_MAX), JsonError);
  EXPECT_EQ(JsonValue(7u).AsInt(), 7);
}

}  // namespace
}  // namespace Kelvarin::Codec
