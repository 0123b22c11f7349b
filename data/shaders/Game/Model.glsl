// The pieces on the map: vertex colours, where a vertex's alpha is 0 painted in the
// owner's colour (`_Color` times the piece's tint, so one material serves every owner), lit by one fixed sun so the faces of a model read apart.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 1) in vec3 vdn_Normal;
layout(location = 2) in vec4 vdn_Color;
layout(location = 6) in vec4 vdn_Tint;
// Drawn instanced, each piece brings its own placement.
#ifdef VDN_INSTANCED
layout(location = 7) in mat4 vdn_ObjectToWorld;
#else
uniform mat4 vdn_ObjectToWorld;
#endif
uniform mat4 vdn_MatrixVP;
out vec4 vertexColor;
out vec3 tint;
out vec3 normal;
void main() {
  vertexColor = vdn_Color;
  tint = vdn_Tint.rgb;
  normal = mat3(vdn_ObjectToWorld) * vdn_Normal;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
in vec4 vertexColor;
in vec3 tint;
in vec3 normal;
out vec4 fragColor;
void main() {
  vec3 base = mix(vertexColor.rgb * _Color.rgb * tint, vertexColor.rgb, vertexColor.a);
  vec3 n = normalize(normal);
  float light = 0.45 + 0.55 * max(dot(n, normalize(vec3(0.4, 1.0, -0.5))), 0.0);
  fragColor = vec4(base * light, 1.0);
}
#endif
