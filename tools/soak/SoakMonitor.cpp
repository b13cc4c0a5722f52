/*
 * Follows a long run from two sides: trace events arrive through Sink and go to the checker, while
 * Frame samples counts from the scene. Attach must come first and Detach before the scene goes,
 * since sampling reads the scene through a bare pointer. The samples are kept as maxima for the
 * first and second half of the levels, and Report compares the two halves to tell steady use from
 * growth.
 */
#include "soak/SoakMonitor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "AppliquelSystem/AppliqueInqDot.h"
#include "ball/EnemyCollision.h"
#include "ball/PlayerController.h"
#include "core/Trace.h"
#include "flow/GameController.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "presentation/AudioController.h"
#include "tower/Enemy.h"
#include "ui/UIController.h"
#include "ui/UIGameFailView.h"

namespace rf::soak {

namespace {

// The trace sink is a plain function without an object, so Sink finds its monitor here. Null while
// none is attached.
SoakMonitor* g_monitor = nullptr;

// Frames between two looks at the scene: a game second at 60 frames a second.
constexpr long kSampleFrames = 60;
// Growth allowed from the first half of the levels to the second before a figure counts as
// unbounded: half as much again, plus a little for the spread of one moment's count.
constexpr double kGrowth = 1.5;
// In the order of SoakFigures' index, like the names and the operator below; the last is in KiB,
// so 16 MiB.
constexpr long kSlack[SoakFigures::kCount] = {200, 10, 20, 100, 10, 16 * 1024};

// Adds o and everything below it to f. An object can count in several figures, and each one counts
// in objects.
void Walk(const SceneObject* o, const std::string& puffName, SoakFigures& f) {
    ++f.objects;
    if (o->Get<AppliqueInqDot>()) ++f.splats;
    // A segment away from its ring has been flung.
    if (o->Get<EnemyCollision>() && !(o->parent() && o->parent()->Get<Enemy>())) ++f.debris;
    // An empty puffName means no player particles were found, and then no puffs are counted.
    if (!puffName.empty() && o->name == puffName && o->Get<ParticleEmitter>()) ++f.puffs;
    for (size_t i = 0; i < o->childCount(); ++i) Walk(o->child(i), puffName, f);
}

}  // namespace

const char* SoakFigures::Name(int i) {
    static const char* const kNames[kCount] = {"scene objects", "sound copies",  "splats",
                                               "debris",        "landing puffs", "resident KiB"};
    return kNames[i];
}

// Gives the fields an index so that loops can treat them alike. The order must match Name and
// kSlack, and i must lie in 0 to kCount - 1.
long& SoakFigures::operator[](int i) {
    long* all[kCount] = {&objects, &soundCopies, &splats, &debris, &puffs, &residentKiB};
    return *all[i];
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    // The first two numbers of statm are total and resident size in pages. With 4096-byte pages,
    // 2500 resident pages give 10000 KiB.
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

SoakFigures CountScene(const Scene& scene) {
    SoakFigures f;
    std::string puffName;
    GameController* gc = GameController::Instance();
    PlayerController* pc = gc ? gc->MPlayerController.get() : nullptr;
    if (pc && pc->m_particles) puffName = pc->m_particles->sceneObject()->name;
    for (const auto& root : scene.roots()) Walk(root.get(), puffName, f);
    // The shattered ball's pieces.
    if (pc && pc->m_ballParts) f.debris += static_cast<long>(pc->m_ballParts->childCount());
    // The bank holds one source per sound name; more children are copies.
    if (AudioController* bank = AudioController::Instance()) {
        SceneObject* o = bank->sceneObject();
        std::vector<std::string> names;
        for (size_t i = 0; i < o->childCount(); ++i) names.push_back(o->child(i)->name);
        // Sorted because unique drops only neighbouring repeats. Children hit, win, hit have 2
        // distinct names out of 3, so one copy.
        std::sort(names.begin(), names.end());
        long distinct = std::unique(names.begin(), names.end()) - names.begin();
        f.soundCopies = static_cast<long>(o->childCount()) - distinct;
    }
    f.residentKiB = ResidentKiB();
    return f;
}

void SoakMonitor::Attach(Scene& scene) {
    scene_ = &scene;
    g_monitor = this;
    // The old sink is saved before it is replaced, as Sink passes events on to it and Detach puts
    // it back.
    next_ = Trace::CurrentSink();
    Trace::SetSink(&SoakMonitor::Sink);
}

void SoakMonitor::Detach() {
    // Makes a second call, or one on a monitor that is not attached, do nothing.
    if (g_monitor != this) return;
    if (scene_) Sample();
    Trace::SetSink(next_);
    g_monitor = nullptr;
    scene_ = nullptr;
}

void SoakMonitor::Sink(const char* ev, const Json& fields) {
    SoakMonitor* m = g_monitor;
    if (!m) return;
    // The earlier sink gets the event first, unchanged, whatever the checker makes of it.
    if (m->next_) m->next_(ev, fields);
    m->checker_.Event(ev, fields, m->At());
    // Only noted here; the fail screen is looked for in the next call of Frame.
    if (m->scene_ && std::string(ev) == "crash") m->crashFrame_ = m->scene_->frameCount();
}

std::string SoakMonitor::At() const {
    if (!scene_) return "after the run";
    char buf[96];
    std::snprintf(buf, sizeof buf, "level %d, frame %ld, t %.3f", checker_.level(),
                  scene_->frameCount(), static_cast<double>(scene_->time()));
    return buf;
}

void SoakMonitor::Frame() {
    if (!scene_) return;
    long frame = scene_->frameCount();
    if (crashFrame_ >= 0) {
        UIController* ui = UIController::Instance();
        bool shown = ui && ui->MUiGameFailView && ui->MUiGameFailView->IsVisible();
        if (!shown)
            checker_.Fault("no fail screen after the crash in frame " + std::to_string(crashFrame_),
                           At());
        // Cleared whether or not the screen was there, so a crash gives at most one such fault.
        crashFrame_ = -1;
    }
    // The first call samples at once, whatever the frame number, so that the start figures exist.
    if (!sampled_ || frame % kSampleFrames == 0) Sample();
    int wins = checker_.wins();
    // The win count stays the same for many frames, so reportedWins_ keeps a line from repeating,
    // and its start at 0 keeps one from appearing before the first win. The interval is tested
    // before it is used as a divisor.
    if (progress_ && progressEvery_ > 0 && wins != reportedWins_ && wins % progressEvery_ == 0) {
        reportedWins_ = wins;
        *progress_ << "won " << wins << " of " << levels_ << ", crashes " << checker_.crashes()
                   << ", faults " << checker_.faults() << ", t " << scene_->time() << " s, "
                   << end_.residentKiB << " KiB" << std::endl;
    }
}

void SoakMonitor::Sample() {
    SoakFigures f = CountScene(*scene_);
    if (!sampled_) start_ = most_ = f;
    sampled_ = true;
    end_ = f;
    // Split by levels won, not by time: of 10 levels, samples with 0 to 4 wins fall in the first
    // half, those from 5 on in the second.
    SoakFigures& half = checker_.wins() * 2 < levels_ ? firstHalf_ : secondHalf_;
    for (int i = 0; i < SoakFigures::kCount; ++i) {
        most_[i] = std::max(most_[i], f[i]);
        half[i] = std::max(half[i], f[i]);
    }
}

// With at most 400 objects in the first half, the second may reach 1.5 * 400 + 200 = 800. The
// slack also lets a figure that was 0 at first rise a little.
bool SoakMonitor::Bounded(int i) const {
    return static_cast<double>(secondHalf_[i]) <=
           kGrowth * static_cast<double>(firstHalf_[i]) + static_cast<double>(kSlack[i]);
}

bool SoakMonitor::Report(std::ostream& out, int exitCode, double seconds) const {
    const TraceChecker& c = checker_;
    bool allBounded = true;
    char line[200];
    out << "levels asked " << levels_ << ", won " << c.wins() << ", exit status " << exitCode
        << "\n";
    std::snprintf(line, sizeof line, "crashes %d (%.3f a won level), continues %d, smashes %ld\n",
                  c.crashes(), c.wins() ? static_cast<double>(c.crashes()) / c.wins() : 0.0,
                  c.continues(), c.smashes());
    out << line;
    std::snprintf(line, sizeof line, "real time %.1f s\n", seconds);
    out << line;
    out << "trace faults " << c.faults() << "\n";
    for (const std::string& f : c.firstFaults()) out << "  " << f << "\n";
    // The column widths must match those of the rows below.
    std::snprintf(line, sizeof line, "%-14s %10s %10s %10s %12s %12s  %s\n", "figure", "start",
                  "end", "most", "most 1st half", "most 2nd half", "bounded");
    out << line;
    for (int i = 0; i < SoakFigures::kCount; ++i) {
        bool ok = Bounded(i);
        // The loop goes on after an unbounded figure, so the table is complete even when the run
        // fails.
        allBounded = allBounded && ok;
        std::snprintf(line, sizeof line, "%-14s %10ld %10ld %10ld %12ld %12ld  %s\n",
                      SoakFigures::Name(i), start_[i], end_[i], most_[i], firstHalf_[i],
                      secondHalf_[i], ok ? "yes" : "NO");
        out << line;
    }
    bool pass = exitCode == 0 && c.wins() >= levels_ && c.faults() == 0 && allBounded;
    out << (pass ? "PASS" : "FAIL") << "\n";
    return pass;
}

}  // namespace rf::soak
