#include "cli/kob_batch.h"

int main(int argc, char** argv) { return kob::RunKobBatch(argc, argv); }
