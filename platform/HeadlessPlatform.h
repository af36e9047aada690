#pragma once

// Installs the platform objects a program without screen or audio device
// needs: a GPSDLSystem as the System, a GP2XFileSystem as the FileSystem and
// a UnixProcessFactory as the SysProcessFactory, and registers the aliases
// "bin" and "root" as "." when they are not registered yet. Tests and tools
// call it first. Safe to call more than once: later calls change nothing
// (the objects are made once and live for the whole process).
void InstallHeadlessPlatform();
