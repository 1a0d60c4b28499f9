// What log-view's unit tests share to drive a follower as its loop does.
#pragma once

#include "log_view/log_follower.h"

namespace log_view {

// Polls until the follower has read all there is, as its loop does: at once
// while there is more, after a moment while the history's threads read on.
// A fixed number of looks is no bound: on a loaded machine the threads may
// not have read a piece yet when they run out.
void readAll(LogFollower& follower);

}  // namespace log_view
