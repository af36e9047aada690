#pragma once

// The build that the start-up banner, the project view's title and the
// renderer's --version show: version, variant letter and build number,
// printed together as "1.3l_050".
static const char *const BUILD_VERSION = "1.3";
static const char *const BUILD_VARIANT = "l";
static const char *const BUILD_NUMBER = "050";
