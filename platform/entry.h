// The contract between the platform's start-up code and the demo: once the
// port's options are read and the machine is set up, the platform calls the
// demo's entry routine, and the process ends with the status it returns.
#pragma once

int demo_main();
