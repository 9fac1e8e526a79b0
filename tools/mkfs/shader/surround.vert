// Surround particles: every particle lives in a box that wraps around the
// eye, so the field surrounds the camera wherever it goes. A particle moves
// from p0 along (p1 - p0) per second of the clock, breathes between the
// scales s0 and s1 and turns by its rotation scale; its quad faces the camera.
uniform vec3 constant_0;   // clock (seconds), near clip (0..1 of half the box), animation time scale
uniform vec3 eyePos;       // the eye's negated remainder in the box
uniform vec3 boxSize;
uniform vec3 scale;
uniform vec3 offset;
attribute vec3 p0;
attribute vec3 p1;
attribute vec3 s0;
attribute vec3 s1;
attribute vec3 ct;         // phase, rotation scale, unused
varying vec2 vScreen;
varying float vFade;

void main()
{
    float t = constant_0.x;
    vec3 box = max(boxSize, vec3(1e-4));
    // The particle relative to the eye, wrapped into the box centred on it.
    vec3 rel = p0 + (p1 - p0) * t + offset + eyePos;
    rel = mod(rel + 0.5 * box, box) - 0.5 * box;
    vec3 eye = gl_ModelViewMatrixInverse[3].xyz;
    vec4 view = gl_ModelViewMatrix * vec4(eye + rel, 1.0);

    float breath = 0.5 + 0.5 * sin(6.2831853 * (ct.x + t * constant_0.z));
    vec2 size = mix(s0.xy, s1.xy, breath) * scale.xy;
    float a = ct.y * t;
    vec2 c = gl_Vertex.xy;
    vec2 turned = vec2(c.x * cos(a) - c.y * sin(a), c.x * sin(a) + c.y * cos(a));
    view.xy += turned * size;

    gl_Position = gl_ProjectionMatrix * view;
    gl_TexCoord[0] = vec4(c + 0.5, 0.0, 1.0);
    vScreen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;
    // Fade out at the box's faces (where particles wrap) and inside the near clip.
    vec3 edge = abs(rel) / (0.5 * box);
    float faces = 1.0 - smoothstep(0.8, 1.0, max(edge.x, max(edge.y, edge.z)));
    float nearDist = constant_0.y * 0.5 * min(box.x, min(box.y, box.z));
    float near = nearDist > 0.0 ? clamp(length(rel) / nearDist, 0.0, 1.0) : 1.0;
    vFade = faces * near;
}
