.pragma library

// Times of a bookable resource on its scheduler's clock. A "wall" time is
// milliseconds counted as if the scheduler's zone were UTC, so its days and
// hours fall on whole multiples whatever zone the program runs in; QML's
// own dates only know the program's zone.

var hourMs = 3600000
var dayMs = 24 * hourMs

// The scheduler's lead over UTC at time, in milliseconds; the program's own
// without a resource.
function offsetMs(resource, time) {
    return resource ? resource.utcOffsetAt(time) * 1000 : -time.getTimezoneOffset() * 60000
}

function wallOf(resource, time) {
    return time.getTime() + offsetMs(resource, time)
}

// The moment a wall time stands for (the offset taken where it holds).
function timeOf(resource, wall) {
    var guess = new Date(wall - offsetMs(resource, new Date(wall)))
    return new Date(wall - offsetMs(resource, guess))
}

function dayStartOf(wall) {
    return Math.floor(wall / dayMs) * dayMs
}

function twoDigits(n) {
    return (n < 10 ? "0" : "") + n
}

// "hh:mm" of time on the scheduler's clock.
function text(resource, time) {
    var wall = new Date(wallOf(resource, time))
    return twoDigits(wall.getUTCHours()) + ":" + twoDigits(wall.getUTCMinutes())
}

// "hh:mm–hh:mm" of a period.
function periodText(resource, start, end) {
    return text(resource, start) + "\u2013" + text(resource, end)
}
