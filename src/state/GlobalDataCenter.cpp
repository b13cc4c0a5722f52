#include "state/GlobalDataCenter.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>
#include <set>
#include <stdexcept>

#include "core/DateText.h"
#include "core/Log.h"
#include "platform/Prefs.h"
#include "platform/RemoteSettings.h"
#include "platform/Services.h"
#include "ui/UIController.h"

namespace rf {

namespace {

// Preference keys and their defaults when absent.
constexpr const char* kLevel = "curr_level";               // int, 1
constexpr const char* kScores = "scores";                  // int, 0
constexpr const char* kBestScores = "best_scores";         // int, 0
constexpr const char* kCoins = "num_coins";                // int, 100
constexpr const char* kAdCounter = "ad_counter";           // int, 0
constexpr const char* kRewarded = "rewarded_counter";      // int, 0
constexpr const char* kSfxMute = "sfx_mute";               // int flag, 0
constexpr const char* kVibroMute = "vibro_mute";           // int flag, 0
constexpr const char* kFirstStartDay = "first_start_day";  // long date text
constexpr const char* kTimerPrefix = "timer_";             // + name: date-time text

std::function<GlobalDataCenter::Clock::time_point()>& ClockFn() {
    static std::function<GlobalDataCenter::Clock::time_point()> fn;
    return fn;
}

// What the game can have stored under a key: values outside are clamped on the way in and
// out, so that a damaged or edited store cannot overflow the level + 1 of the next level or
// the score + 2 of a smash.
struct Range {
    int lo, hi;
};
constexpr Range kLevels{1, 1'000'000};      // one level a win; years of play stay below
constexpr Range kPoints{0, 1'000'000'000};  // scores and best: at most 2 a ring
constexpr Range kCounts{0, 1'000'000'000};  // coins and counters
constexpr Range kAnyInt{INT_MIN, INT_MAX};

// Stored values read as out of range in a run and already warned about.
struct Warned {
    std::set<std::pair<std::string, int>> values;
};

int ReadInt(Services& run, const char* key, int def, Range r = kAnyInt) {
    int v = Prefs::Get(run).GetInt(key, def);
    int c = std::clamp(v, r.lo, r.hi);
    if (c != v) {
        // Said once a run for each stored value, though the properties are read every frame.
        if (run.Get<Warned>().values.emplace(key, v).second)
            Log::Warning("preferences: stored " + std::string(key) + " " + std::to_string(v) +
                         " is outside " + std::to_string(r.lo) + ".." + std::to_string(r.hi) +
                         "; read as " + std::to_string(c));
    }
    return c;
}

void WriteInt(Services& run, const std::string& key, int v, Range r = kAnyInt) {
    PrefStore& s = Prefs::Get(run);
    s.SetInt(key, std::clamp(v, r.lo, r.hi));
    s.Flush();
}

std::tm Local(GlobalDataCenter::Clock::time_point t) {
    std::time_t tt = GlobalDataCenter::Clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// The program sets no locale, so C's day and month names are the English ones.
std::string Format(GlobalDataCenter::Clock::time_point t, const char* fmt) {
    std::tm tm = Local(t);
    char buf[64];
    return std::string(buf, std::strftime(buf, sizeof buf, fmt, &tm));
}

// False for a date the clock cannot hold with room to spare: half its range either side of
// 1970 (years 1824 to 2116 for a clock of nanoseconds), so that the difference of two such
// dates cannot overflow either.
bool FromLocal(std::tm tm, GlobalDataCenter::Clock::time_point& out) {
    tm.tm_isdst = -1;  // let the C library decide for that date
    std::time_t t = std::mktime(&tm);
    using Seconds = std::chrono::seconds;
    const long long limit =
        std::chrono::duration_cast<Seconds>(GlobalDataCenter::Clock::duration::max()).count() / 2;
    if (t < -limit || t > limit) return false;
    out = GlobalDataCenter::Clock::from_time_t(t);
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Seconds on the local wall clock, so that a day is always 86400 s, across clock changes too.
long long WallSeconds(GlobalDataCenter::Clock::time_point t) {
    std::tm tm = Local(t);
    return DaysFromCivil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                         static_cast<unsigned>(tm.tm_mday)) *
               86400 +
           tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
}

const char* kLongDateFormat = "%A, %d %B %Y";
const char* kDateTimeFormat = "%Y-%m-%d %H:%M:%S";

}  // namespace

GlobalDataCenter* GlobalDataCenter::_instance = nullptr;
Services* GlobalDataCenter::_openRun = nullptr;

GlobalDataCenter* GlobalDataCenter::Instance() {
    if (!_instance) {
        if (!_openRun) throw std::logic_error("GlobalDataCenter: no run is open");
        _instance = new GlobalDataCenter(*_openRun);  // lives until the run is closed
    }
    return _instance;
}

void GlobalDataCenter::Open(Services& run) {
    if (_openRun) Close(*_openRun);
    _openRun = &run;
}

void GlobalDataCenter::Close(Services& run) {
    if (_openRun != &run) return;
    delete _instance;
    _instance = nullptr;
    _openRun = nullptr;
}

GlobalDataCenter::GlobalDataCenter(Services& run) : _run(run) {
    Load();
    // The subscription lasts as long as the instance.
    _remoteHandler = RemoteSettings::AddCompletedHandler(
        _run, [this](bool fromServer, bool changed, int status) {
            RemoteSettingsCompleted(fromServer, changed, status);
        });
}

GlobalDataCenter::~GlobalDataCenter() {
    RemoteSettings::RemoveCompletedHandler(_run, _remoteHandler);
}

void GlobalDataCenter::SetClock(std::function<Clock::time_point()> now) {
    ClockFn() = std::move(now);
}

GlobalDataCenter::Clock::time_point GlobalDataCenter::Now() {
    return ClockFn() ? ClockFn()() : Clock::now();
}

namespace {
struct FixedClock {
    std::optional<GlobalDataCenter::Clock::time_point> at;
};
}  // namespace

void GlobalDataCenter::FixRunClock(Services& run, Clock::time_point t) {
    run.Get<FixedClock>().at = t;
}

GlobalDataCenter::Clock::time_point GlobalDataCenter::RunNow() const {
    const auto& fixed = _run.Get<FixedClock>().at;
    return fixed ? *fixed : Now();
}

std::string GlobalDataCenter::FormatLongDate(Clock::time_point t) {
    return Format(t, kLongDateFormat);
}
std::string GlobalDataCenter::FormatDateTime(Clock::time_point t) {
    return Format(t, kDateTimeFormat);
}

bool GlobalDataCenter::ParseLongDate(const std::string& text, Clock::time_point& out) {
    std::tm tm;
    if (!ReadDate(text, kLongDateFormat, tm)) return false;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return FromLocal(tm, out);
}

bool GlobalDataCenter::ParseDateTime(const std::string& text, Clock::time_point& out) {
    std::tm tm;
    return ReadDate(text, kDateTimeFormat, tm) && FromLocal(tm, out);
}

// ---- typed values

int GlobalDataCenter::coins() const {
    return ReadInt(_run, kCoins, 100, kCounts);
}
void GlobalDataCenter::coins(int v) {
    WriteInt(_run, kCoins, v, kCounts);
}
int GlobalDataCenter::level() const {
    return ReadInt(_run, kLevel, 1, kLevels);
}
void GlobalDataCenter::level(int v) {
    WriteInt(_run, kLevel, v, kLevels);
}
int GlobalDataCenter::scores() const {
    return ReadInt(_run, kScores, 0, kPoints);
}
void GlobalDataCenter::scores(int v) {
    WriteInt(_run, kScores, v, kPoints);
}
int GlobalDataCenter::bestScores() const {
    return ReadInt(_run, kBestScores, 0, kPoints);
}
void GlobalDataCenter::bestScores(int v) {
    v = std::clamp(v, kPoints.lo, kPoints.hi);
    if (ReadInt(_run, kBestScores, 0, kPoints) < v) WriteInt(_run, kBestScores, v);
}
int GlobalDataCenter::adCounter() const {
    return ReadInt(_run, kAdCounter, 0, kCounts);
}
void GlobalDataCenter::adCounter(int v) {
    WriteInt(_run, kAdCounter, v, kCounts);
}
bool GlobalDataCenter::muteSFX() const {
    return ReadInt(_run, kSfxMute, 0) != 0;
}
void GlobalDataCenter::muteSFX(bool v) {
    WriteInt(_run, kSfxMute, v ? 1 : 0);
}
bool GlobalDataCenter::muteVibro() const {
    return ReadInt(_run, kVibroMute, 0) != 0;
}
void GlobalDataCenter::muteVibro(bool v) {
    WriteInt(_run, kVibroMute, v ? 1 : 0);
}
int GlobalDataCenter::RewardedCount() const {
    return ReadInt(_run, kRewarded, 0, kCounts);
}
void GlobalDataCenter::RewardedCount(int v) {
    WriteInt(_run, kRewarded, v, kCounts);
}

bool GlobalDataCenter::SpendCoins(int need) {
    // A negative price would add coins while reporting a purchase.
    if (need < 0) return false;
    int have = coins();
    if (have < need) return false;
    coins(have - need);
    return true;
}

// ---- timers

void GlobalDataCenter::SetTimer(const std::string& name, int seconds) {
    PrefStore& s = Prefs::Get(_run);
    s.SetString(kTimerPrefix + name, FormatDateTime(RunNow() + std::chrono::seconds(seconds)));
    s.Flush();
}

int GlobalDataCenter::GetTimer(const std::string& name) const {
    PrefStore& s = Prefs::Get(_run);
    std::string key = kTimerPrefix + name;
    if (!s.HasKey(key)) return 0;  // the time of day stands in: no time left
    std::string text = s.GetString(key, "");
    Clock::time_point end;
    if (!ParseDateTime(text, end)) {
        Log::Warning("timer " + key + ": stored text \"" + text +
                     "\" is not a date-time; read as ended");
        return 0;
    }
    auto left = std::chrono::duration_cast<std::chrono::seconds>(end - RunNow()).count();
    // A stored end decades away does not fit an int of seconds.
    return static_cast<int>(std::clamp<long long>(left, INT_MIN, INT_MAX));
}

bool GlobalDataCenter::HasTimer(const std::string& name) const {
    return Prefs::Get(_run).HasKey(kTimerPrefix + name) && GetTimer(name) > 0;
}

// ---- first launch

void GlobalDataCenter::Load() {
    PrefStore& s = Prefs::Get(_run);
    if (!s.HasKey(kFirstStartDay)) {
        s.SetString(kFirstStartDay, FormatLongDate(RunNow()));
        s.Flush();
    }
    std::string text = s.GetString(kFirstStartDay, "");
    if (!ParseLongDate(text, _firstStart)) {
        // Kept as stored; the days count from today's midnight instead.
        Log::Warning(std::string(kFirstStartDay) + ": stored text \"" + text +
                     "\" is not a date; counting from today");
        ParseLongDate(FormatLongDate(RunNow()), _firstStart);
    }
}

int GlobalDataCenter::DaysFromStart() const {
    long long secs = WallSeconds(RunNow()) - WallSeconds(_firstStart);
    return static_cast<int>(secs / 86400);  // truncated toward zero
}

// ---- values of the run

void GlobalDataCenter::SetTempVar(const std::string& name, std::any v) {
    _tempVars[name] = std::move(v);
}

bool GlobalDataCenter::HasTempVar(const std::string& name) const {
    return _tempVars.count(name) != 0;
}

std::any GlobalDataCenter::GetTempVar(const std::string& name) const {
    auto it = _tempVars.find(name);
    return it == _tempVars.end() ? std::any{} : it->second;
}

int GlobalDataCenter::GetTempVarInt(const std::string& name, int default_int) const {
    std::any v = GetTempVar(name);
    if (!v.has_value()) return default_int;
    return std::any_cast<int>(v);
}

float GlobalDataCenter::GetTempVarFloat(const std::string& name, float default_float) const {
    std::any v = GetTempVar(name);
    if (!v.has_value()) return default_float;
    return std::any_cast<float>(v);
}

// ---- named parameters

int GlobalDataCenter::ParamIncInt(const std::string& name, int addValue) {
    // Stops at the ends of int rather than overflowing.
    long long sum = static_cast<long long>(Prefs::Get(_run).GetInt(name, 0)) + addValue;
    int v = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    WriteInt(_run, name, v);
    return v;
}

bool GlobalDataCenter::HasParam(const std::string& name) const {
    return Prefs::Get(_run).HasKey(name);
}

void GlobalDataCenter::SetParam(const std::string& name, int value) {
    WriteInt(_run, name, value);
}

void GlobalDataCenter::SetParam(const std::string& name, const std::string& value) {
    PrefStore& s = Prefs::Get(_run);
    s.SetString(name, value);
    s.Flush();
}

void GlobalDataCenter::SetParam(const std::string& name, float value) {
    PrefStore& s = Prefs::Get(_run);
    s.SetFloat(name, value);
    s.Flush();
}

int GlobalDataCenter::GetParamInt(const std::string& name, int defValue) const {
    return Prefs::Get(_run).GetInt(name, defValue);
}

float GlobalDataCenter::GetParamFloat(const std::string& name, float defValue) const {
    return Prefs::Get(_run).GetFloat(name, defValue);
}

std::string GlobalDataCenter::GetParamStr(const std::string& name,
                                          const std::string& defValue) const {
    return Prefs::Get(_run).GetString(name, defValue);
}

// ---- remote settings

namespace {
constexpr const char* kRemoteUpdated = "remote_settings_updated";  // temp int, 1 once fetched
constexpr int kStatusOk = 200;
const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}
void Console(const std::string& line) {
    if (UIController* ui = UIController::Instance()) ui->DebugOut(line);
}
}  // namespace

int GlobalDataCenter::GetRemoteInt(const std::string& name, int defaultValue) const {
    return RemoteSettings::GetInt(_run, name, defaultValue);
}

float GlobalDataCenter::GetRemoteFloat(const std::string& name, float defaultValue) const {
    return RemoteSettings::GetFloat(_run, name, defaultValue);
}

bool GlobalDataCenter::GetRemoteBool(const std::string& name, bool defaultValue) const {
    return RemoteSettings::GetBool(_run, name, defaultValue);
}

std::string GlobalDataCenter::GetRemoteStr(const std::string& name,
                                           const std::string& defaultValue) const {
    return RemoteSettings::GetString(_run, name, defaultValue);
}

bool GlobalDataCenter::IsRemoteSettingsUpdated() const {
    return GetTempVarInt(kRemoteUpdated, 0) != 0;
}

void GlobalDataCenter::RemoteSettingsCompleted(bool wasUpdatedFromServer, bool settingsChanged,
                                               int serverResponse) {
    // A 200 whose body could not be used (not an object, too large) is no update: the
    // settings in force did not come from this answer.
    if (serverResponse == kStatusOk && wasUpdatedFromServer) SetTempVar(kRemoteUpdated, 1);
    Console("RemoteSettings COMPLETED ++ !! resp " + std::to_string(serverResponse) + " Updt " +
            TrueFalse(settingsChanged) + " fromServ" + TrueFalse(wasUpdatedFromServer));
}

void GlobalDataCenter::RemoteSettingsUpdated() {
    SetTempVar(kRemoteUpdated, 1);
    Console("RemoteSettingsUpdated ++ !! --");
    Console(">>> " + std::to_string(GetRemoteInt("inapp_rate_level_ios", -1)));
}

}  // namespace rf
