.pragma library

// A two-dimensional vector. Methods ending in "Local" change the vector and return it; the others return a new one.

// Vector2d(x, y), Vector2d({x: .., y: ..}) or Vector2d() for (0, 0).
function Vector2d(x, y) {
    this.set(x, y)
}

Vector2d.prototype.set = function(x, y) {
    if (x !== null && typeof x === "object") {
        y = x.y
        x = x.x
    }
    this.x = x === undefined ? 0 : parseFloat(x)
    this.y = y === undefined ? 0 : parseFloat(y)
    return this
}

Vector2d.prototype.clone = function() {
    return new Vector2d(this.x, this.y)
}

Vector2d.prototype.add = function(other) {
    return this.clone().addLocal(other)
}

Vector2d.prototype.addLocal = function(other) {
    this.x += other.x
    this.y += other.y
    return this
}

Vector2d.prototype.subtract = function(other) {
    return this.clone().subtractLocal(other)
}

Vector2d.prototype.subtractLocal = function(other) {
    this.x -= other.x
    this.y -= other.y
    return this
}

Vector2d.prototype.multiply = function(value) {
    return this.clone().multiplyLocal(value)
}

Vector2d.prototype.multiplyLocal = function(value) {
    this.x *= value
    this.y *= value
    return this
}

Vector2d.prototype.divide = function(value) {
    return this.clone().divideLocal(value)
}

Vector2d.prototype.divideLocal = function(value) {
    this.x /= value
    this.y /= value
    return this
}

Vector2d.prototype.lengthSquared = function() {
    return this.x * this.x + this.y * this.y
}

Vector2d.prototype.length = function() {
    return Math.sqrt(this.lengthSquared())
}

Vector2d.prototype.dotProduct = function(other) {
    return this.x * other.x + this.y * other.y
}

// A zero vector has no direction: its components become not-a-number.
Vector2d.prototype.normalize = function() {
    return this.clone().normalizeLocal()
}

Vector2d.prototype.normalizeLocal = function() {
    return this.divideLocal(this.length())
}

Vector2d.add = function(a, b) {
    return a.add(b)
}

Vector2d.subtract = function(a, b) {
    return a.subtract(b)
}
