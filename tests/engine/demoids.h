#pragma once

// The ids of the embedded demo's records (tools/demoproject lays them out)
// that the tests of the real window address: its places, groups, equipment
// and hardware.
namespace Demo {

// Places.
constexpr int building = 501;
constexpr int floor1 = 502;
constexpr int lobby = 504;
constexpr int office101 = 505;
constexpr int blueRoom = 506;
constexpr int openSpace = 507;
constexpr int office201 = 508;
constexpr int greenRoom = 509;
constexpr int coworking = 510;
constexpr int plantRoom = 511; // on the second floor
constexpr int hall = 512;

// Groups.
constexpr int lobbyLighting = 402;
constexpr int officeClimate = 406; // Office 101's, with both its thermostats
constexpr int officeMechanics = 409;

// The open space: three lamps, a light and a presence sensor, the lighting area over them.
constexpr int dimmer = 201;
constexpr int ceilingLight = 202;
constexpr int tunableWhite = 203;
constexpr int lightSensor = 204;
constexpr int presenceSensor = 205;
constexpr int openSpaceArea = 206;

// The lobby: coloured lamps, the emergency exit light, the entrance's
// camera, door phone and guard, a scenario and the portal to the plant room.
constexpr int rgbStrip = 211;
constexpr int rgbSpots = 212;
constexpr int wallWasher = 213;
constexpr int facadeLight = 214;
constexpr int exitLight = 215;
constexpr int entranceCamera = 216;
constexpr int entranceDoorPhone = 217;
constexpr int welcomeScenario = 218;
constexpr int entranceGuard = 219;
constexpr int plantRoomPortal = 220;
constexpr int logViewer = 221;

// Office 101: climate, shading, a smoke detector and the generic engineries.
constexpr int temperature = 231;
constexpr int thermostat = 232; // 15..30 °C in half degrees
constexpr int fan = 233;
constexpr int heatedFloor = 234;
constexpr int blind = 235;
constexpr int curtain = 236;
constexpr int shutter = 237;
constexpr int smokeDetector = 238;
constexpr int coffeeMachine = 239; // its states read "Brewing" and "Idle"
constexpr int officeMode = 240;    // work, meeting, away
constexpr int freshAir = 241;      // 0 to 100 in steps of 5
constexpr int noticeBoard = 242;
constexpr int powerMonitor = 243; // power and energy, state "Normal"
constexpr int coffeeRecipes = 244;
constexpr int secondThermostat = 320;
constexpr int secondTemperature = 1450;

// The meeting rooms' tables, the coworking's first desk, Office 201's
// utility engineries.
constexpr int blueRoomTable = 251;
constexpr int greenRoomTable = 271;
constexpr int desk1 = 281;
constexpr int radiators = 261;
constexpr int chiller = 262;
constexpr int electricityMeter = 263;

// The plant room: the air-handling unit and some of its parts, the water
// meters and the leak sensor.
constexpr int ahu1 = 291;
constexpr int supplyFan = 292;
constexpr int supplyDamper = 295;
constexpr int recuperator = 299;
constexpr int supplyHumidity = 301;
constexpr int supplyPipe = 338;
constexpr int coldWaterMeter = 311;
constexpr int hotWaterMeter = 312;
constexpr int wasteWaterMeter = 313;
constexpr int leakSensor = 314;

// The hall: the second unit, the blinds on its north windows and the curtain.
constexpr int ahu2 = 330;
constexpr int hallGeneralBlind = 370; // "Hall#1*", group 1's general blind
constexpr int hallLeftBlind = 371;    // "Hall left#1"
constexpr int hallRightBlind = 372;   // "Hall right#1"
constexpr int hallUngroupedBlind = 373; // "Hall#1 left"
constexpr int hallBlind = 374;        // "Hall#2"
constexpr int hallCurtain = 375;

// Hardware: servers, managers and providers.
constexpr int neskServer = 12;
constexpr int daliLine = 21;
constexpr int exchangeManager = 25;
constexpr int mercuryLine = 26;
constexpr int daliDimmer = 101; // the open space's dimmer
constexpr int daliRelay = 102;
constexpr int daliTunableWhite = 103;
constexpr int daliPresence = 105; // the multisensor's presence instance
constexpr int daliGroupGear = 109;
constexpr int daliBroadcastGear = 110;
constexpr int knxRelay = 122;
constexpr int knxMotor = 123;
constexpr int obrikDimmer = 131;
constexpr int blueRoomMailbox = 141;
constexpr int mercuryMeter = 151;

} // namespace Demo
