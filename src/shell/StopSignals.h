#pragma once

// Makes the operating system's requests to stop quit the application normally, as closing
// the window does, so that everything it started is ended on the way out: SIGTERM (as at
// logout) and SIGINT on Unix; Ctrl+C, Ctrl+Break and the console's close, logoff and
// shutdown events on Windows. Call once, with the application object built.
void quitOnStopRequests();
