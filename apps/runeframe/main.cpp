// runeframe: the client. Options build the settings; the client app does the rest.
#include <cstdio>

#include "client/boot/ClientApp.h"
#include "client/boot/SettingsParser.h"

int main(int argc, char** argv) {
    auto outcome = rf::SettingsParser::Parse(argc, argv, RF_DEFAULT_APP_DIR);
    if (!outcome.settings) {
        if (!outcome.message.empty())
            std::fprintf(outcome.exitCode == 0 ? stdout : stderr, "%s\n", outcome.message.c_str());
        return outcome.exitCode;
    }
    return rf::ClientApp::Run(*outcome.settings);
}
