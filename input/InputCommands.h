/*
 * Gives the control tree's triggers and the code that handles them one set of 32-bit command
 * codes, each built by FourCC from a four-character tag. A code is its command's whole identity,
 * so each tag must stay distinct.
 */
#pragma once

#include "model/PhraseBank.h"

#include <cstdint>

// The command codes that the control tree's triggers send.
static const uint32_t CMD_VOLUME_INCREASE = FourCC("VLUP");
static const uint32_t CMD_VOLUME_DECREASE = FourCC("VLDN");
// The underscore pads the tag to the four characters that a code is built from.
static const uint32_t CMD_EVENT_A = FourCC("EVA_");
static const uint32_t CMD_EVENT_B = FourCC("EVB_");
static const uint32_t CMD_EVENT_UP = FourCC("EVUP");
static const uint32_t CMD_EVENT_DOWN = FourCC("EVDN");
static const uint32_t CMD_EVENT_LEFT = FourCC("EVLF");
static const uint32_t CMD_EVENT_RIGHT = FourCC("EVRT");
static const uint32_t CMD_EVENT_LSHOULDER = FourCC("EVLS");
static const uint32_t CMD_EVENT_RSHOULDER = FourCC("EVRS");
static const uint32_t CMD_EVENT_START = FourCC("EVST");
static const uint32_t CMD_EVENT_UNDO = FourCC("EVUN");
static const uint32_t CMD_EVENT_REDO = FourCC("EVRE");
static const uint32_t CMD_EVENT_HELP = FourCC("EVHP");
static const uint32_t CMD_TEMPO_TAP = FourCC("TTAP");
static const uint32_t CMD_QUEUE_ALL = FourCC("TSQR");
