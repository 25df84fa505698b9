#pragma once
// The talk robot's window side: its answers go into the chat through the link,
// and what it tells the user reaches the window as events.

#include <memory>

#include "net/service_hosts.h"
#include "robot/talk_robot.h"
#include "settings/settings.h"
#include "skype/skype_link.h"

// Makes the robot over the link's chat and the long-lived robot clients, which
// must outlive it. Its answering thread is not started yet.
std::unique_ptr<robot::TalkRobot> MakeTalkRobot(settings::SettingsStore& settings, skype::SkypeLink& link,
                                                net::ServiceClients& clients);
