#pragma once
class cns_console;

// The front end's debugging commands for the console, registered in this order: "setdelcount",
// "passalllevels", "unpassalllevels", "setscore", "togglearcademode", "rotategrid",
// "showranks", "cleargrid", "addrow", "printwinpos". The grid commands act on the first grid of
// the first team; the level commands on the map screen's world while it is up; "setscore" on
// the current adventure's funds. Each logs what it does, and what it needs but does not find
// (no game, grid, player, map or adventure; a cell outside the grid) ends it with
// "caught exception" and changes nothing. Every handler returns 0.
void app_registerconsolecommands(cns_console& console);
