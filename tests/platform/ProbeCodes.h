#pragma once

// Exit codes of platform_probe. A probe ended by KillProcessByCaption exits with 4.
enum TProbeExitCode { ProbeAlreadyRunning = 3, ProbeStopped = 5, ProbeCaptionTaken = 6 };
