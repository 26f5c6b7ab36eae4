/*
 * Picks one exit status out of two by rank, since the numbers themselves do not follow
 * seriousness.
 */
#include "exit_codes.h"

namespace ledctl {
namespace {

int Rank(int status) {
    switch (status) {
        case kExitOutput:
            return 7;
        case kExitPlugin:
            return 6;
        case kExitFont:
            return 5;
        case kExitUsage:
            return 4;
        case kExitFile:
            return 3;
        case kExitUnreachable:
            return 2;
        case kExitRefused:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// On equal ranks a stays, as for two statuses Rank has no case for.
int MoreSerious(int a, int b) { return Rank(b) > Rank(a) ? b : a; }

}  // namespace ledctl
