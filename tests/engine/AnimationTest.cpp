// The state machine, the clip player, curves, particles and sound sources, all on the
// engine's clock: headless, a fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Renderers.h"

namespace Kelvarin::Engine {
namespace {

// Seconds of simulated time.
void RunFor(Engine& e, double seconds) {
  // Whole frames are run until the clock reaches the end, so the run may pass it by up to one
  // step, and 0 seconds runs no frame. The checks therefore keep well clear of exact end times.
  const double end = e.Time().time + seconds;
  while (e.Time().time < end) e.Frame();
}

// An engine with one animated object and three states: Idle loops, Attack lasts 0.5 s and falls
// back to Idle, and Die lasts 1 s with no state named to follow. The callbacks append to events in
// the order they run, which lets a test compare the whole history.
struct Machine {
  Engine engine;
  Animator* a = nullptr;
  std::vector<std::string> events;
  Machine() {
    a = &engine.CreateObject("model").AddComponent<Animator>();
    a->AddState("Idle", 0, true);
    a->AddState("Attack", 0.5f, false, "Idle");
    a->AddState("Die", 1, false);
    a->AddTransition("", "Attack", "Attack");
    a->AddTransition("Idle", "Die", "Die");
    for (const char* s : {"Idle", "Attack", "Die"}) {
      // The lambda keeps a pointer to this Machine, so the Machine has to stay where it was built.
      a->OnStateEnter(s, [this](Animator&, std::string_view n) { events.push_back("enter " + std::string(n)); });
      a->OnStateExit(s, [this](Animator&, std::string_view n) { events.push_back("exit " + std::string(n)); });
    }
  }
};

TEST(Animator, TriggersRunEachStateCallbackOnceAndStatesEndOnTheClock) {
  Machine m;
  m.engine.Frame();
  EXPECT_EQ(m.a->CurrentState(), "Idle");
  m.a->SetTrigger("Attack");
  m.a->SetTrigger("Attack");  // set twice before the update: one transition
  m.engine.Frame();
  EXPECT_EQ(m.a->CurrentState(), "Attack");
  // 0.45 s is still inside Attack's 0.5 s; the next 0.1 s brings the total to about 0.55 s and
  // past its end.
  RunFor(m.engine, 0.45);
  EXPECT_EQ(m.a->CurrentState(), "Attack");
  RunFor(m.engine, 0.1);
  EXPECT_EQ(m.a->CurrentState(), "Idle");
  RunFor(m.engine, 1);
  // Entering the first state counts as an enter. The last second spent in the looping Idle adds no
  // entry, so a loop does not enter its state again.
  EXPECT_EQ(m.events, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Attack", "exit Attack", "enter Idle"}));
}

TEST(Animator, TriggersWithoutATransitionFromHereAreDroppedNotKept) {
  Machine m;
  m.engine.Frame();
  m.a->SetTrigger("Attack");
  m.a->SetTrigger("Die");  // from Attack there is no way to Die: dropped
  m.engine.Frame();
  EXPECT_EQ(m.a->CurrentState(), "Attack");
  EXPECT_FALSE(m.a->IsTriggerSet(AnimatorHash("Die")));
  // This also proves that Die was dropped: had it been kept, it would have fired once Attack
  // returned to Idle, from where a transition to Die exists.
  RunFor(m.engine, 2);
  EXPECT_EQ(m.a->CurrentState(), "Idle");
  // An unknown trigger changes nothing.
  m.a->SetTrigger("Dance");
  m.engine.Frame();
  EXPECT_EQ(m.a->CurrentState(), "Idle");
  // Time scale 0 holds a state.
  m.a->SetTrigger("Attack");
  m.engine.Frame();
  m.engine.SetTimeScale(0);
  RunFor(m.engine, 0);
  // 120 steps of 1/60 s would be 2 s at normal speed, four times the length of Attack. Frames are
  // counted here because the time scale is 0.
  for (int i = 0; i < 120; ++i) m.engine.Frame();
  EXPECT_EQ(m.a->CurrentState(), "Attack");
}

TEST(ClipPlayer, ClipsEndAfterTheirLengthQueuedOnesFollowLoopsGoOn) {
  Engine e;
  ClipPlayer& p = e.CreateObject("model").AddComponent<ClipPlayer>();
  p.AddClip("attack", 0.5f, false);
  p.AddClip("idle", 1, true);
  // An unknown name returns false and starts nothing.
  EXPECT_FALSE(p.Play("missing"));
  EXPECT_FALSE(p.IsPlaying());
  ASSERT_TRUE(p.Play("attack"));
  p.PlayQueued("idle");
  EXPECT_TRUE(p.IsPlaying("attack"));
  // Attack lasts 0.5 s, so it still plays at 0.4 s, and by 0.6 s the queued idle has taken over.
  RunFor(e, 0.4);
  EXPECT_TRUE(p.IsPlaying("attack"));
  RunFor(e, 0.2);
  EXPECT_TRUE(p.IsPlaying("idle"));
  RunFor(e, 5);
  EXPECT_TRUE(p.IsPlaying("idle"));
  p.Stop();
  EXPECT_FALSE(p.IsPlaying());
  // Playing replaces the queue.
  p.Play("attack");
  p.PlayQueued("idle");
  p.Play("attack");
  // The second Play dropped the queued idle, so nothing follows when attack ends at 0.5 s.
  RunFor(e, 0.6);
  EXPECT_FALSE(p.IsPlaying());
}

TEST(Curve, TwoKeysWithFlatTangents) {
  // The keys are (1, 10) and (3, 20). Outside them the curve holds the nearer key's value, and
  // halfway, at 2, symmetry gives 15.
  const Curve c(1, 10, 3, 20);
  EXPECT_FLOAT_EQ(c.Evaluate(0), 10);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 10);
  EXPECT_FLOAT_EQ(c.Evaluate(2), 15);
  EXPECT_FLOAT_EQ(c.Evaluate(3), 20);
  EXPECT_FLOAT_EQ(c.Evaluate(9), 20);
  // Flat at both keys: a small step away moves the value far less than the straight line.
  EXPECT_LT(c.Evaluate(1.05f) - 10, 0.05f * 5 * 0.2f);
  // The straight line rises by 5 per unit, so 0.05 away it would move 0.25; the bound is a fifth
  // of that, 0.05. An easing of 3u² - 2u³ with u = 0.025 moves only about 0.018.
  EXPECT_LT(20 - c.Evaluate(2.95f), 0.05f * 5 * 0.2f);
  // A curve whose keys share a time jumps there.
  EXPECT_FLOAT_EQ(Curve(2, 0, 2, 1).Evaluate(2.01f), 1);
}

// Emission lasts 0.5 s and a particle lives 1 s, so the last one is gone at about 1.5 s. The
// checks fall at about 0.25 s, while emitting, at 0.55 s, when emission is over but particles
// live, and at 1.6 s, when none are left.
TEST(ParticleSystem, StopsPlayingOnceEmissionAndTheLastLifetimeAreOver) {
  Engine e;
  Object& o = e.CreateObject("smoke");
  o.GetTransform().SetPosition({5, 0, 0});
  ParticleSystem& ps = o.AddComponent<ParticleSystem>();
  ps.settings.duration = 0.5f;
  ps.settings.startLifetime = 1;
  ps.settings.rate = 20;
  ps.settings.burst = 5;
  ps.settings.startSpeed = 2;
  ps.settings.gravity = {0, -1, 0};
  ps.SetStartSize(3);
  EXPECT_EQ(ps.StartSize(), 3);
  EXPECT_FALSE(ps.IsPlaying());
  ps.Play();
  EXPECT_TRUE(ps.IsPlaying());
  // The burst appears within Play itself, before any frame has run.
  EXPECT_EQ(ps.ParticleCount(), 5u);
  RunFor(e, 0.25);
  // A rate of 20 per second adds about five particles to the burst in this time.
  EXPECT_GT(ps.ParticleCount(), 5u);
  for (Vec3 p : ps.Positions()) EXPECT_GT(p.y, 0);  // thrown upward from the object
  RunFor(e, 0.3);
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_TRUE(ps.IsPlaying());  // the last particles still live
  RunFor(e, 1.05);
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 0u);
  // Looping goes on until stopped; a cleared stop ends it at once.
  ps.settings.loop = true;
  ps.Play();
  // 3 s is six times the duration, so without the loop flag emission would have ended long ago.
  RunFor(e, 3);
  EXPECT_TRUE(ps.IsEmitting());
  ps.Stop(true);
  EXPECT_FALSE(ps.IsPlaying());
}

TEST(ParticleSystem, WithAMaterialItsParticlesAreQuadsOfTheirSize) {
  Engine e;
  ParticleSystem& ps = e.CreateObject("flash").AddComponent<ParticleSystem>();
  ps.material = std::make_shared<Material>();
  // With a rate of 0 only the burst of three is emitted, which makes the vertex and triangle
  // counts below exact.
  ps.settings.burst = 3;
  ps.settings.rate = 0;
  ps.settings.startSpeed = 0;
  ps.SetStartSize(2);
  ps.Play();
  e.Frame();
  const auto& mesh = ps.DrawnMesh();
  ASSERT_TRUE(mesh);
  // Each particle is a quad of four vertices and two triangles: three of them give 12 and 6.
  EXPECT_EQ(mesh->VertexCount(), 12u);
  EXPECT_EQ(mesh->TriangleCount(), 6u);
  // With a start speed of 0 the quads lie on top of each other, so the width of the bounds is that
  // of one particle.
  EXPECT_NEAR(mesh->GetBounds().Size().x, 2, 1e-4);
  // The test never added a renderer; the particle system has put one on its object.
  EXPECT_TRUE(ps.GetObject().GetComponent<MeshRenderer>());
}

// An output that records what it is asked.
struct RecordingOutput : AudioOutput {
  std::vector<std::string> calls;
  // Voices are numbered from 0 in the order of their starts, so a logged stop shows which start it
  // belongs to.
  int next = 0;
  int Start(const AudioClip& clip, float volume, bool loop) override {
    // The volume is logged as whole tenths: 1 becomes 10 and 0.5 becomes 5.
    calls.push_back("start " + clip.Name() + (loop ? " loop" : "") + " " + std::to_string(static_cast<int>(volume * 10)));
    return next++;
  }
  void Stop(int voice, const AudioClip& clip) override { calls.push_back("stop " + std::to_string(voice) + " " + clip.Name()); }
  void SetVolume(int voice, const AudioClip&, float) override { calls.push_back("volume " + std::to_string(voice)); }
};

std::shared_ptr<AudioClip> Tone(const std::string& name, int rate, double seconds) {
  // A silent mono clip. The sample count sets the length: 22050 samples a second for 0.5 s gives
  // 11025.
  return std::make_shared<AudioClip>(name, rate, 1, std::vector<std::int16_t>(static_cast<std::size_t>(rate * seconds)));
}

TEST(AudioSource, AClipStopsAfterItsLengthWithOrWithoutAnOutput) {
  for (bool withOutput : {false, true}) {
    SCOPED_TRACE(withOutput ? "with an output" : "headless");
    Engine e;
    RecordingOutput out;
    if (withOutput) e.GetAudio().SetOutput(&out);
    AudioSource& s = e.CreateObject("unit").AddComponent<AudioSource>();
    s.clip = Tone("step", 22050, 0.5);
    EXPECT_DOUBLE_EQ(s.ClipLength(), 0.5);
    e.Frame();
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    RunFor(e, 0.45);
    EXPECT_TRUE(s.IsPlaying());
    RunFor(e, 0.1);
    EXPECT_FALSE(s.IsPlaying());
    // A stop after the end leaves the voice alone: the output may have reused it.
    s.Stop();
    // Looping plays until stopped, then the voice is halted.
    s.loop = true;
    s.Play();
    RunFor(e, 3);
    EXPECT_TRUE(s.IsPlaying());
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    // One-shots sound beside the clip for their own length.
    s.PlayOneShot(Tone("shot", 8000, 0.25), 0.5f);
    EXPECT_EQ(s.OneShotsPlaying(), 1u);
    EXPECT_FALSE(s.IsPlaying());
    RunFor(e, 0.3);
    EXPECT_EQ(s.OneShotsPlaying(), 0u);
    EXPECT_EQ(e.GetAudio().started, 3u);
    if (withOutput) {
      // Voice 0 ended by itself, so the later Stop is not passed on and no "stop 0" appears. The
      // looping voice 1 is halted explicitly, and the one-shot starts at half volume.
      EXPECT_EQ(out.calls, (std::vector<std::string>{"start step 10", "start step loop 10", "stop 1 step", "start shot 5"}));
    }
  }
}

// A little-endian WAVE file of 16-bit samples.
std::vector<std::uint8_t> Wave(int channels, int rate, int bits, std::uint32_t dataBytes, std::size_t actual) {
  // The header announces dataBytes while actual bytes follow it, so a caller can build a file that
  // promises more than it holds.
  std::vector<std::uint8_t> b;
  auto s = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  s("RIFF");
  // The 36 bytes are the WAVE tag (4), the format chunk with its header (8 + 16) and the header of
  // the data chunk (8).
  u32(36 + dataBytes);
  s("WAVE");
  s("fmt ");
  u32(16);
  // Format 1 is uncompressed PCM. The later fields follow from the arguments: two channels of 16
  // bits at 44100 give 176400 bytes a second and 4 bytes a frame.
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
  u16(static_cast<std::uint16_t>(channels * bits / 8));
  u16(static_cast<std::uint16_t>(bits));
  s("data");
  u32(dataBytes);
  // The added bytes are zero; only their number matters to these tests.
  b.resize(b.size() + actual);
  return b;
}

TEST(AudioClip, WaveFilesGiveTheirLengthAndMalformedOnesNothing) {
  // 44100 frames of 4 bytes at 44100 frames a second make exactly one second.
  auto stereo = DecodeWav("a", Wave(2, 44100, 16, 44100 * 4, 44100 * 4));
  ASSERT_TRUE(stereo);
  EXPECT_DOUBLE_EQ(stereo->Length(), 1.0);
  auto bytes8 = DecodeWav("b", Wave(1, 8000, 8, 4000, 4000));
  ASSERT_TRUE(bytes8);
  EXPECT_DOUBLE_EQ(bytes8->Length(), 0.5);
  EXPECT_FALSE(DecodeWav("short", Wave(1, 8000, 16, 4000, 100)));  // data past the end
  // Both this and the next file hold whole frames, ten of 3 bytes and two of 12, so only the
  // 24-bit depth and the six channels can be the cause of the refusal.
  EXPECT_FALSE(DecodeWav("bits", Wave(1, 8000, 24, 30, 30)));
  EXPECT_FALSE(DecodeWav("channels", Wave(6, 8000, 16, 24, 24)));
  EXPECT_FALSE(DecodeWav("empty", std::vector<std::uint8_t>{}));
  std::vector<std::uint8_t> junk = Wave(1, 8000, 16, 4, 4);
  // The rest of the file is well formed, so the damaged RIFF tag alone must make decoding fail.
  junk[0] = 'X';
  EXPECT_FALSE(DecodeWav("junk", junk));
}

}  // namespace
}  // namespace Kelvarin::Engine
