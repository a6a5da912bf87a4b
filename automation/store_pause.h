#pragma once
// PONDMERE_TEST_STORE_PAUSE=N stops the store that reads the process's Nth row (counted over
// every reply it stores) inside its transaction, with the file "store-paused" in the program
// directory saying so, for two minutes: crash tests kill the program at that known point.
namespace automation {

void attachStorePause();

}  // namespace automation
