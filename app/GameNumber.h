#pragma once

// The number of each page of the game. Pages never construct each other: they ask
// Loading::gotoScene(number, data), and the page registry (PLoader) turns the number into
// the page's create and preload functions. Common::getGameName gives each number's name.
enum class GameNumber : int {
    Home = 1,         // P001, the welcome page
    Story = 2,        // P002
    Spa = 3,          // P003
    Makeup = 4,       // P004
    Choise = 5,       // P005
    DressMermaid = 6, // P006
    MagicRoom = 7,    // P007
    DressHuman = 8,   // P008
    ShowMermaid = 9,  // P009
    ShowHuman = 10,   // P010
    Menu = 11,        // P011, the select page
};

// The number as the plain integer the tables and logs use.
constexpr int toInt(GameNumber number)
{
    return static_cast<int>(number);
}
