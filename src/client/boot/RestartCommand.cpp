/*
 * Turns the facade's restart message into a call to Main::Restart.
 */
#include "client/boot/RestartCommand.h"

#include "client/boot/Main.h"

namespace rf {

void RestartCommand::Execute(const FacadeMessage&) {
    Main::Restart();
}

}  // namespace rf
