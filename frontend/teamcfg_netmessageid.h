#pragma once

// The ids of the team-configuration messages and the closure statistics on the wire (the
// frame's first uint32).
enum teamcfg_netmessageid : int {
    teamcfg_netmessageid_addteam = 4097,
    teamcfg_netmessageid_addgrid = 4098,
    teamcfg_netmessageid_addplayer = 4099,
    teamcfg_netmessageid_removeteam = 4100,
    teamcfg_netmessageid_removegrid = 4101,
    teamcfg_netmessageid_removeplayer = 4102,
    teamcfg_netmessageid_setteamrules = 4103,
    teamcfg_netmessageid_setready = 4104,
    teamcfg_netmessageid_startgame = 4105,
    teamcfg_netmessageid_closurestats = 4296,
};
