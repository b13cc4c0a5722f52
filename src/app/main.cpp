// The ringfall program: parses the flags and runs the game with the bot at hand (see --help).
#include <cstdio>

#include "app/Flags.h"
#include "app/Runner.h"
#include "bot/Autoplay.h"
#include "core/TextOut.h"

int main(int argc, char** argv) {
    rf::app::ParseResult parsed =
        rf::app::ParseFlags(std::vector<std::string>(argv + 1, argv + argc));
    // In the browser the page's run goes on after main returns, writing here.
    static rf::FileOut err(stderr);
    if (!parsed.error.empty()) {
        err << "ringfall: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.help) {
        rf::FileOut(stdout) << rf::app::HelpText();
        return 0;
    }
    return rf::app::Run(parsed.options, err, &rf::bot::StartAutoplay);
}
